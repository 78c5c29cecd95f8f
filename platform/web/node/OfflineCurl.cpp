// The web client's transport in the WebAssembly build under Node: no network. Transfers are taken
// as libcurl takes them and each one fails, on the update after it started, as a connection that
// could not be made ("no network").
#include <algorithm>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <new>
#include <vector>

#include "curl/curl.h"

namespace {

// Keeps just enough state behind the opaque handles to report a failure through the usual calls.
// Adding an easy handle puts it on its multi's running list; the next perform marks it ended,
// fills its error buffer and queues a done message, which the info read hands out one at a time.
// The multi holds plain pointers and owns no easy handle, so a handle must be removed before it is
// cleaned up.
constexpr char kNoNetwork[] = "no network";

struct Easy {
  char* errorBuffer = nullptr;
  // Keeps a later perform from queuing a second message, since a handle stays in running until
  // removed; adding it again clears this.
  bool ended = false;
};

struct Multi {
  std::vector<Easy*> running;
  std::deque<CURLMsg> done;
  // Holds the message last handed out, so the returned pointer outlives its queue entry; reading
  // the next message overwrites it.
  CURLMsg current{};
};

}  // namespace

extern "C" {

CURLcode curl_global_init(long) { return CURLE_OK; }

CURL* curl_easy_init(void) { return new (std::nothrow) Easy(); }

void curl_easy_cleanup(CURL* handle) { delete static_cast<Easy*>(handle); }

CURLcode curl_easy_setopt(CURL* handle, int option, ...) {
  if (!handle) return CURLE_FAILED_INIT;
  if (option == CURLOPT_ERRORBUFFER) {
    va_list args;
    va_start(args, option);
    // Only the pointer is kept, so the caller's buffer must outlive the transfer.
    static_cast<Easy*>(handle)->errorBuffer = va_arg(args, char*);
    va_end(args);
  }
  return CURLE_OK;
}

CURLcode curl_easy_getinfo(CURL* handle, int info, ...) {
  if (!handle) return CURLE_FAILED_INIT;
  if (info == CURLINFO_RESPONSE_CODE) {
    va_list args;
    va_start(args, info);
    long* code = va_arg(args, long*);
    va_end(args);
    if (code) *code = 0;
  }
  return CURLE_OK;
}

const char* curl_easy_strerror(CURLcode code) { return code == CURLE_OK ? "No error" : kNoNetwork; }

CURLM* curl_multi_init(void) { return new (std::nothrow) Multi(); }

CURLMcode curl_multi_cleanup(CURLM* multi) {
  delete static_cast<Multi*>(multi);
  return CURLM_OK;
}

CURLMcode curl_multi_add_handle(CURLM* multi, CURL* easy) {
  if (!multi) return CURLM_BAD_HANDLE;
  if (!easy) return CURLM_BAD_EASY_HANDLE;
  auto* m = static_cast<Multi*>(multi);
  auto* e = static_cast<Easy*>(easy);
  e->ended = false;
  m->running.push_back(e);
  return CURLM_OK;
}

CURLMcode curl_multi_remove_handle(CURLM* multi, CURL* easy) {
  if (!multi) return CURLM_BAD_HANDLE;
  auto* m = static_cast<Multi*>(multi);
  std::erase(m->running, static_cast<Easy*>(easy));
  // Unread messages go too, so a later read cannot name a removed handle.
  std::erase_if(m->done, [easy](const CURLMsg& msg) { return msg.easy_handle == easy; });
  return CURLM_OK;
}

CURLMcode curl_multi_perform(CURLM* multi, int* running) {
  if (!multi) return CURLM_BAD_HANDLE;
  auto* m = static_cast<Multi*>(multi);
  for (Easy* e : m->running) {
    if (e->ended) continue;
    e->ended = true;
    // Copies the ten characters and zero-fills up to 255 bytes, which terminates the text.
    if (e->errorBuffer) std::strncpy(e->errorBuffer, kNoNetwork, CURL_ERROR_SIZE - 1);
    CURLMsg msg{};
    msg.msg = CURLMSG_DONE;
    msg.easy_handle = e;
    msg.data.result = CURLE_COULDNT_CONNECT;
    m->done.push_back(msg);
  }
  if (running) *running = 0;
  return CURLM_OK;
}

CURLMsg* curl_multi_info_read(CURLM* multi, int* queued) {
  auto* m = static_cast<Multi*>(multi);
  if (!m || m->done.empty()) {
    if (queued) *queued = 0;
    return nullptr;
  }
  m->current = m->done.front();
  m->done.pop_front();
  // Leaves out the message being returned: with two waiting, the first read reports 1 and the
  // second 0.
  if (queued) *queued = static_cast<int>(m->done.size());
  return &m->current;
}

}  // extern "C"
