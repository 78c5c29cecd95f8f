#pragma once
// The libcurl calls the web client makes, for the WebAssembly programs, which have no network
// library: under Node every transfer that is started fails on the client's next update (from the
// frame loop, as a failed connection would) with the error "no network"
// (platform/web/node/OfflineCurl.cpp); in the page transfers run on the browser's fetch
// (platform/web/browser/FetchCurl.cpp).
#include <cstddef>
#include <cstdint>

extern "C" {

typedef void CURL;
typedef void CURLM;
typedef int64_t curl_off_t;

struct curl_slist {
  char* data;
  struct curl_slist* next;
};

#define CURL_ERROR_SIZE 256
#define CURL_GLOBAL_DEFAULT 3L
#define CURL_SEEKFUNC_OK 0
#define CURL_SEEKFUNC_CANTSEEK 2

typedef enum {
  CURLE_OK = 0,
  CURLE_UNSUPPORTED_PROTOCOL = 1,
  CURLE_FAILED_INIT = 2,
  CURLE_COULDNT_CONNECT = 7,
  CURLE_WRITE_ERROR = 23,
  CURLE_OUT_OF_MEMORY = 27,
  CURLE_OPERATION_TIMEDOUT = 28,
  CURLE_UNKNOWN_OPTION = 48
} CURLcode;
typedef enum { CURLM_OK = 0, CURLM_BAD_HANDLE = 1, CURLM_BAD_EASY_HANDLE = 2 } CURLMcode;
typedef enum { CURLMSG_NONE = 0, CURLMSG_DONE = 1 } CURLMSG;

typedef enum {
  CURLOPT_WRITEDATA = 10001,
  CURLOPT_URL = 10002,
  CURLOPT_READDATA = 10009,
  CURLOPT_ERRORBUFFER = 10010,
  CURLOPT_WRITEFUNCTION = 20011,
  CURLOPT_READFUNCTION = 20012,
  CURLOPT_TIMEOUT_MS = 155,
  CURLOPT_CONNECTTIMEOUT_MS = 156,
  CURLOPT_HTTPHEADER = 10023,
  CURLOPT_HEADERDATA = 10029,
  CURLOPT_UPLOAD = 46,
  CURLOPT_FOLLOWLOCATION = 52,
  CURLOPT_SSL_VERIFYPEER = 64,
  CURLOPT_MAXREDIRS = 68,
  CURLOPT_SSL_VERIFYHOST = 81,
  CURLOPT_NOSIGNAL = 99,
  CURLOPT_ACCEPT_ENCODING = 10102,
  CURLOPT_HEADERFUNCTION = 20079,
  CURLOPT_INFILESIZE_LARGE = 30115,
  CURLOPT_SEEKFUNCTION = 20167,
  CURLOPT_SEEKDATA = 10168,
  CURLOPT_NOPROXY = 10177,
  CURLOPT_PROTOCOLS_STR = 10318,
  CURLOPT_REDIR_PROTOCOLS_STR = 10319,
} CURLoption;

typedef enum { CURLINFO_RESPONSE_CODE = 0x200002 } CURLINFO;

struct CURLMsg {
  CURLMSG msg;
  CURL* easy_handle;
  union {
    void* whatever;
    CURLcode result;
  } data;
};
typedef struct CURLMsg CURLMsg;

CURLcode curl_global_init(long flags);
CURL* curl_easy_init(void);
void curl_easy_cleanup(CURL* handle);
// Takes every option the web client sets (under Node it keeps only the error buffer).
CURLcode curl_easy_setopt(CURL* handle, int option, ...);
// Only the response code (always 0 under Node: no answer ever came).
CURLcode curl_easy_getinfo(CURL* handle, int info, ...);
const char* curl_easy_strerror(CURLcode code);
struct curl_slist* curl_slist_append(struct curl_slist* list, const char* text);
void curl_slist_free_all(struct curl_slist* list);

CURLM* curl_multi_init(void);
CURLMcode curl_multi_cleanup(CURLM* multi);
CURLMcode curl_multi_add_handle(CURLM* multi, CURL* easy);
CURLMcode curl_multi_remove_handle(CURLM* multi, CURL* easy);
// Moves the transfers on and never waits (under Node it ends every transfer added since the last
// call with CURLE_COULDNT_CONNECT).
CURLMcode curl_multi_perform(CURLM* multi, int* running);
CURLMsg* curl_multi_info_read(CURLM* multi, int* queued);
}
