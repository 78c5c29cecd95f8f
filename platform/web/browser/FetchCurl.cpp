// The web client's transport in the page: libcurl's calls (the ones the client makes) on the
// browser's fetch (platform/web/browser/js/fetch.js). A transfer starts on the first
// curl_multi_perform after it was added and runs in the browser while the game goes on; each later
// perform looks whether it has ended, and an ended one hands its status line and body to the
// client's callbacks there, inside the frame loop's update, as curl does on the desktop.
//
// As the desktop reports them: a time limit ("Operation timed out after N milliseconds with M
// bytes received"), the connect limit until the answer's headers arrive ("Connection timed out
// after N milliseconds"), a connection that fails, a body the client refuses (CURLE_WRITE_ERROR).
// What the browser does itself: TLS and its checks, proxies, compression, and the number of
// redirects it follows. It hides a redirect it does not follow (a PUT's): that one answers 300
// with the status line "HTTP/1.1 3xx". Status lines read "HTTP/1.1 <code> <text>" whatever the
// version the browser spoke, which it does not tell.
#include <algorithm>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <new>
#include <string>
#include <vector>

#include "curl/curl.h"

extern "C" {
// platform/web/browser/js/fetch.js
int ringsip_fetch_start(const char* url, const char* method, const char* headers, const unsigned char* body,
                        int bodySize, int timeoutMs, int connectMs, int follow, int httpsRedirectsOnly);
// 0 running, 1 answered, 2 failed.
int ringsip_fetch_state(int id);
int ringsip_fetch_status(int id, char* statusLine, int lineSize);
int ringsip_fetch_body_size(int id);
void ringsip_fetch_body(int id, unsigned char* out);
int ringsip_fetch_error(int id, char* text, int textSize);
void ringsip_fetch_end(int id);
}

namespace {

using DataFn = size_t (*)(char*, size_t, size_t, void*);
using SeekFn = int (*)(void*, curl_off_t, int);

// curl hands the write callback at most this much at a time.
constexpr size_t kWriteChunk = 16384;

struct Easy {
  std::string url;
  const curl_slist* headers = nullptr;
  bool upload = false, follow = false;
  std::string redirectSchemes = "http,https";
  long timeoutMs = 0, connectMs = 0;
  DataFn write = nullptr, header = nullptr, read = nullptr;
  void *writeData = nullptr, *headerData = nullptr, *readData = nullptr;
  char* errorBuffer = nullptr;
  long responseCode = 0;
  int id = 0;  // the browser's transfer while it runs
  bool ended = false;
};

struct Multi {
  std::vector<Easy*> running;
  std::deque<CURLMsg> done;
  CURLMsg current{};
};

void EndTransfer(Easy* e) {
  if (e->id) ringsip_fetch_end(e->id);
  e->id = 0;
}

void SetError(Easy* e, const std::string& text) {
  if (!e->errorBuffer) return;
  std::strncpy(e->errorBuffer, text.c_str(), CURL_ERROR_SIZE - 1);
  e->errorBuffer[CURL_ERROR_SIZE - 1] = 0;
}

// Starts the transfer: the body from the read callback, the headers curl would send (an empty
// "Name:" takes a header out, as in curl). CURLE_OK, or why it could not start.
CURLcode Start(Easy* e) {
  const char* method = e->upload ? "PUT" : "GET";
  std::vector<unsigned char> body;
  if (e->upload && e->read) {
    char buf[kWriteChunk];
    for (;;) {
      const size_t n = e->read(buf, 1, sizeof buf, e->readData);
      if (n == 0) break;
      if (n > sizeof buf) {
        SetError(e, "the request's body could not be read");
        return CURLE_FAILED_INIT;
      }
      body.insert(body.end(), buf, buf + n);
    }
  }
  std::string headers;
  for (const curl_slist* h = e->headers; h; h = h->next) {
    if (!h->data) continue;
    const std::string line = h->data;
    const size_t colon = line.find(':');
    if (colon == std::string::npos || line.find_first_not_of(' ', colon + 1) == std::string::npos) continue;
    headers += line + "\n";
  }
  e->id = ringsip_fetch_start(e->url.c_str(), method, headers.c_str(), body.data(), static_cast<int>(body.size()),
                              static_cast<int>(e->timeoutMs), static_cast<int>(e->connectMs), e->follow ? 1 : 0,
                              e->redirectSchemes == "https" ? 1 : 0);
  std::fill(body.begin(), body.end(), 0);  // a login's credentials
  return CURLE_OK;
}

// The ended transfer's outcome through the client's callbacks.
CURLcode Finish(Easy* e, int state) {
  if (state == 2) {
    char text[CURL_ERROR_SIZE] = {};
    const int code = ringsip_fetch_error(e->id, text, sizeof text);
    SetError(e, text);
    return static_cast<CURLcode>(code);
  }
  char line[300] = {};
  e->responseCode = ringsip_fetch_status(e->id, line, sizeof line);
  std::string status = std::string(line) + "\r\n";
  if (e->header) e->header(status.data(), 1, status.size(), e->headerData);
  const int size = ringsip_fetch_body_size(e->id);
  std::vector<unsigned char> body(static_cast<size_t>(std::max(size, 0)));
  if (!body.empty()) ringsip_fetch_body(e->id, body.data());
  for (size_t at = 0; at < body.size() && e->write; at += kWriteChunk) {
    const size_t n = std::min(kWriteChunk, body.size() - at);
    if (e->write(reinterpret_cast<char*>(body.data() + at), 1, n, e->writeData) != n) {
      SetError(e, "Failure writing output to destination");
      return CURLE_WRITE_ERROR;
    }
  }
  return CURLE_OK;
}

}  // namespace

extern "C" {

CURLcode curl_global_init(long) { return CURLE_OK; }

CURL* curl_easy_init(void) { return new (std::nothrow) Easy(); }

void curl_easy_cleanup(CURL* handle) {
  auto* e = static_cast<Easy*>(handle);
  if (!e) return;
  EndTransfer(e);
  delete e;
}

CURLcode curl_easy_setopt(CURL* handle, int option, ...) {
  auto* e = static_cast<Easy*>(handle);
  if (!e) return CURLE_FAILED_INIT;
  va_list args;
  va_start(args, option);
  // curl's own numbering: longs below 10000, pointers below 20000, functions below 30000, then
  // 64-bit sizes.
  if (option < 10000) {
    const long v = va_arg(args, long);
    switch (option) {
      case CURLOPT_TIMEOUT_MS: e->timeoutMs = v; break;
      case CURLOPT_CONNECTTIMEOUT_MS: e->connectMs = v; break;
      case CURLOPT_UPLOAD: e->upload = v != 0; break;
      case CURLOPT_FOLLOWLOCATION: e->follow = v != 0; break;
      default: break;  // the browser checks TLS peers and hosts itself
    }
  } else if (option < 20000) {
    void* v = va_arg(args, void*);
    switch (option) {
      case CURLOPT_URL: e->url = v ? static_cast<const char*>(v) : ""; break;
      case CURLOPT_WRITEDATA: e->writeData = v; break;
      case CURLOPT_HEADERDATA: e->headerData = v; break;
      case CURLOPT_READDATA: e->readData = v; break;
      case CURLOPT_ERRORBUFFER: e->errorBuffer = static_cast<char*>(v); break;
      case CURLOPT_HTTPHEADER: e->headers = static_cast<const curl_slist*>(v); break;
      case CURLOPT_REDIR_PROTOCOLS_STR: e->redirectSchemes = v ? static_cast<const char*>(v) : ""; break;
      default: break;
    }
  } else if (option < 30000) {
    switch (option) {
      case CURLOPT_WRITEFUNCTION: e->write = va_arg(args, DataFn); break;
      case CURLOPT_HEADERFUNCTION: e->header = va_arg(args, DataFn); break;
      case CURLOPT_READFUNCTION: e->read = va_arg(args, DataFn); break;
      default: (void)va_arg(args, SeekFn); break;  // the body is read once, never sought
    }
  } else {
    (void)va_arg(args, curl_off_t);
  }
  va_end(args);
  return CURLE_OK;
}

CURLcode curl_easy_getinfo(CURL* handle, int info, ...) {
  auto* e = static_cast<Easy*>(handle);
  if (!e) return CURLE_FAILED_INIT;
  if (info == CURLINFO_RESPONSE_CODE) {
    va_list args;
    va_start(args, info);
    long* code = va_arg(args, long*);
    va_end(args);
    if (code) *code = e->responseCode;
  }
  return CURLE_OK;
}

const char* curl_easy_strerror(CURLcode code) {
  switch (code) {
    case CURLE_OK: return "No error";
    case CURLE_UNSUPPORTED_PROTOCOL: return "Unsupported protocol";
    case CURLE_COULDNT_CONNECT: return "Couldn't connect to server";
    case CURLE_WRITE_ERROR: return "Failed writing received data to disk/application";
    case CURLE_OUT_OF_MEMORY: return "Out of memory";
    case CURLE_OPERATION_TIMEDOUT: return "Timeout was reached";
    default: return "Failed initialization";
  }
}

CURLM* curl_multi_init(void) { return new (std::nothrow) Multi(); }

CURLMcode curl_multi_cleanup(CURLM* multi) {
  auto* m = static_cast<Multi*>(multi);
  if (!m) return CURLM_BAD_HANDLE;
  for (Easy* e : m->running) EndTransfer(e);
  delete m;
  return CURLM_OK;
}

CURLMcode curl_multi_add_handle(CURLM* multi, CURL* easy) {
  if (!multi) return CURLM_BAD_HANDLE;
  if (!easy) return CURLM_BAD_EASY_HANDLE;
  auto* m = static_cast<Multi*>(multi);
  auto* e = static_cast<Easy*>(easy);
  EndTransfer(e);
  e->ended = false;
  e->responseCode = 0;
  m->running.push_back(e);
  return CURLM_OK;
}

CURLMcode curl_multi_remove_handle(CURLM* multi, CURL* easy) {
  if (!multi) return CURLM_BAD_HANDLE;
  auto* m = static_cast<Multi*>(multi);
  auto* e = static_cast<Easy*>(easy);
  if (e) EndTransfer(e);  // aborts one that still runs
  std::erase(m->running, e);
  std::erase_if(m->done, [easy](const CURLMsg& msg) { return msg.easy_handle == easy; });
  return CURLM_OK;
}

CURLMcode curl_multi_perform(CURLM* multi, int* running) {
  if (!multi) return CURLM_BAD_HANDLE;
  auto* m = static_cast<Multi*>(multi);
  int still = 0;
  for (Easy* e : m->running) {
    if (e->ended) continue;
    CURLcode result = CURLE_OK;
    bool ended = false;
    if (!e->id) {
      result = Start(e);
      ended = result != CURLE_OK;
    } else if (const int state = ringsip_fetch_state(e->id); state != 0) {
      result = Finish(e, state);
      ended = true;
    }
    if (!ended) {
      ++still;
      continue;
    }
    EndTransfer(e);
    e->ended = true;
    CURLMsg msg{};
    msg.msg = CURLMSG_DONE;
    msg.easy_handle = e;
    msg.data.result = result;
    m->done.push_back(msg);
  }
  if (running) *running = still;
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
  if (queued) *queued = static_cast<int>(m->done.size());
  return &m->current;
}

}  // extern "C"
