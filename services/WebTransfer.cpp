/*
 * Carries each transfer from a hand-over queue through curl's multi handle to a recorded outcome.
 * Start, Cancel and Discard only leave work under the mutex and wake the loop; Step collects that
 * work, lets curl move data and passes completed transfers to Finish. The static callbacks run
 * inside curl_multi_perform, so they touch a transfer on whichever thread is stepping. An easy
 * handle has to leave the multi handle before its transfer is destroyed, because the transfer's
 * destructor cleans that handle up.
 */
#include "services/WebTransfer.h"

#include <openssl/crypto.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <utility>

#include "services/JsonReader.h"

namespace {
bool CurlReady() {
  // A local static is initialised once even when threads race for it, so curl's global set-up runs
  // a single time and a failure is remembered.
  static const bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  return ready;
}
}  // namespace

// ---- WebTransfer ----

WebTransfer::~WebTransfer() {
  // curl does not copy a header list it is given, so the handle that refers to the list goes
  // first.
  if (easy) curl_easy_cleanup(easy);
  if (headers) curl_slist_free_all(headers);
  // The body of a login carries the encrypted credentials.
  if (!body.empty()) OPENSSL_cleanse(body.data(), body.size());
}

size_t WebTransfer::OnWrite(char* data, size_t size, size_t count, void* self) {
  auto* t = static_cast<WebTransfer*>(self);
  size_t n = size * count;
  if (t->cancelled.load(std::memory_order_relaxed)) return 0;  // nobody waits for it any more
  // Checked before appending, so the answer never outgrows its limit: with a limit of 8388608
  // bytes and 8380000 held, a chunk of 16384 is refused.
  if (t->response.size() + n > t->maxAnswerBytes) {
    t->tooLarge = true;
    return 0;  // anything but n stops the transfer with an error
  }
  t->response.append(data, n);
  return n;
}

size_t WebTransfer::OnHeader(char* data, size_t size, size_t count, void* self) {
  auto* t = static_cast<WebTransfer*>(self);
  size_t n = size * count;
  std::string_view line(data, n);
  // Every response (redirects, "100 Continue") starts with its status line; the last one counts.
  if (line.size() > 5 && line.substr(0, 5) == "HTTP/") {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
    t->statusLine.assign(line.substr(0, 256));
  }
  return n;
}

size_t WebTransfer::OnRead(char* data, size_t size, size_t count, void* self) {
  auto* t = static_cast<WebTransfer*>(self);
  // Zero once the body is used up, which tells curl the upload is complete: a body of 100 bytes
  // read through a 64-byte buffer goes out as 64, 36, 0.
  size_t n = std::min(size * count, t->body.size() - t->bodySent);
  std::memcpy(data, t->body.data() + t->bodySent, n);
  t->bodySent += n;
  return n;
}

int WebTransfer::OnSeek(void* self, curl_off_t offset, int origin) {
  auto* t = static_cast<WebTransfer*>(self);
  // curl seeks when it has to send the body again. An offset equal to the body's size is accepted,
  // and the next read then returns 0.
  if (origin != SEEK_SET || offset < 0 || static_cast<size_t>(offset) > t->body.size()) return CURL_SEEKFUNC_CANTSEEK;
  t->bodySent = static_cast<size_t>(offset);
  return CURL_SEEKFUNC_OK;
}

// ---- WebTransferThread ----

WebTransferThread::~WebTransferThread() {
  // The thread is joined first; after that nothing else steps the multi handle or touches
  // m_Running.
  Stop();
  for (auto& t : m_Running)
    if (m_Multi && t->easy) curl_multi_remove_handle(m_Multi, t->easy);
  m_Running.clear();
  m_Incoming.clear();
  m_Discarded.clear();
  if (m_Multi) curl_multi_cleanup(m_Multi);
}

bool WebTransferThread::EnsureMulti() {
  if (m_Multi) return true;
  if (!CurlReady()) return false;
  m_Multi = curl_multi_init();
  return m_Multi != nullptr;
}

bool WebTransferThread::Start(std::shared_ptr<WebTransfer> transfer) {
  std::unique_lock lock(m_Mutex);
  if (m_Stopping || !EnsureMulti()) return false;
  m_Incoming.push_back(std::move(transfer));
#ifdef RINGSIP_WEB_TRANSFER_THREAD
  if (!m_Thread.joinable()) {
    try {
      m_Thread = std::thread([this] { Run(); });
    } catch (const std::system_error&) {
      // The mutex has been held since push_back, so the last element is still this transfer.
      m_Incoming.pop_back();
      return false;
    }
  }
  // Unlocked first, so the woken thread does not run straight into a held mutex. A wake-up sent
  // before the thread polls is not lost: the next poll returns at once.
  lock.unlock();
  curl_multi_wakeup(m_Multi);
#endif
  return true;
}

void WebTransferThread::Cancel(const std::shared_ptr<WebTransfer>& transfer) {
  if (!transfer) return;
  // Set before m_Cancelling, so a Step that picks up that flag also finds this transfer marked.
  transfer->cancelled.store(true);
  {
    std::lock_guard lock(m_Mutex);
    m_Cancelling = true;
  }
#ifdef RINGSIP_WEB_TRANSFER_THREAD
  if (m_Multi) curl_multi_wakeup(m_Multi);
#endif
}

void WebTransferThread::Discard(std::shared_ptr<WebTransfer> transfer) {
  if (!transfer) return;
#ifdef RINGSIP_WEB_TRANSFER_THREAD
  std::unique_lock lock(m_Mutex);
  if (!m_Thread.joinable() || m_Stopping) return;  // freed here, as the caller lets go
  m_Discarded.push_back(std::move(transfer));
  lock.unlock();
  curl_multi_wakeup(m_Multi);
#endif
}

void WebTransferThread::Pump() {
#ifndef RINGSIP_WEB_TRANSFER_THREAD
  if (m_Multi) Step(0);
#endif
}

void WebTransferThread::Step(int waitMs) {
  std::deque<std::shared_ptr<WebTransfer>> incoming;
  std::vector<std::shared_ptr<WebTransfer>> discarded;
  bool cancelling = false;
  {
    // Only the swaps happen under the lock; curl calls, parsing and freeing run without it, so a
    // Start on the main thread does not wait for them.
    std::lock_guard lock(m_Mutex);
    incoming.swap(m_Incoming);
    discarded.swap(m_Discarded);
    cancelling = std::exchange(m_Cancelling, false);
  }
  discarded.clear();  // large answers and their trees are freed here, not in a frame
  for (auto& t : incoming) {
    if (t->cancelled.load()) continue;
    if (curl_multi_add_handle(m_Multi, t->easy) != CURLM_OK) {
      std::snprintf(t->errorBuffer, sizeof t->errorBuffer, "%s", "the HTTP request could not be started");
      // Finished like any other failure, so whoever waits for `finished` still gets an outcome.
      Finish(*t, CURLE_FAILED_INIT);
      continue;
    }
    m_Running.push_back(std::move(t));
  }
  if (cancelling || !incoming.empty()) {
    std::erase_if(m_Running, [this](const std::shared_ptr<WebTransfer>& t) {
      if (!t->cancelled.load()) return false;
      curl_multi_remove_handle(m_Multi, t->easy);
      return true;
    });
  }
  if (m_Running.empty()) {
#ifdef RINGSIP_WEB_TRANSFER_THREAD
    if (waitMs > 0) curl_multi_poll(m_Multi, nullptr, 0, waitMs, nullptr);
#endif
    return;
  }
  int running = 0;
  curl_multi_perform(m_Multi, &running);
  int queued = 0;
  while (CURLMsg* msg = curl_multi_info_read(m_Multi, &queued)) {
    if (msg->msg != CURLMSG_DONE) continue;
    CURL* easy = msg->easy_handle;
    CURLcode result = msg->data.result;  // msg goes with the handle's removal
    auto it = std::find_if(m_Running.begin(), m_Running.end(),
                           [easy](const std::shared_ptr<WebTransfer>& t) { return t->easy == easy; });
    curl_multi_remove_handle(m_Multi, easy);
    if (it == m_Running.end()) continue;
    // This share keeps the transfer alive once its entry in m_Running is erased.
    std::shared_ptr<WebTransfer> t = std::move(*it);
    m_Running.erase(it);
    if (!t->cancelled.load()) Finish(*t, result);
  }
#ifdef RINGSIP_WEB_TRANSFER_THREAD
  if (waitMs > 0 && !m_Running.empty()) curl_multi_poll(m_Multi, nullptr, 0, waitMs, nullptr);
#else
  (void)waitMs;
#endif
}

void WebTransferThread::Finish(WebTransfer& t, CURLcode result) {
  t.result = result;
  curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &t.responseCode);
  // A redirect that was not followed ends here as a failure too. A 204 with an empty body is no
  // failure but skips the parser, leaving both `data` and `parseError` empty.
  const bool failed = result != CURLE_OK || t.responseCode >= 300;
  if (failed) {
    // A failed answer is not kept: its body goes at once, whatever its size.
    std::string().swap(t.response);
  } else if (t.parseJson && !t.response.empty()) {
    t.data = JsonReader::GetJsonData(t.response, &t.parseError);
    if (!t.parseError.empty()) std::string().swap(t.response);
  }
  // Must stay the last write: the release order makes the whole outcome visible to a reader that
  // loads `finished` with acquire order.
  t.finished.store(true, std::memory_order_release);
}

void WebTransferThread::Run() {
  for (;;) {
    {
      std::lock_guard lock(m_Mutex);
      if (m_Stopping) return;
    }
    Step(1000);
  }
}

void WebTransferThread::Stop() {
#ifdef RINGSIP_WEB_TRANSFER_THREAD
  {
    std::lock_guard lock(m_Mutex);
    m_Stopping = true;
  }
  if (m_Thread.joinable()) {
    curl_multi_wakeup(m_Multi);
    // Joined with the mutex free, since Run needs it to see m_Stopping; holding it here would
    // deadlock.
    m_Thread.join();
  }
#endif
}
