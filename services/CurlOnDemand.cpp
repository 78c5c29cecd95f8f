// libcurl, loaded the first time the program uses it. Linked at start-up, libcurl brings some two
// dozen libraries of its own (TLS, Kerberos, LDAP, SSH, IDN...) that every start would map and
// relocate, although the game only asks the web now and then, after its title is up. So the
// program is not linked with it: the curl functions it calls are defined here, and each hands on
// to the same function of libcurl.so.4, opened with dlopen on the first call.
//
// Without the library the functions fail as curl itself does when it cannot start (the web client
// then reports "the HTTP client could not be set up"), after one line in the log.
//
// The WebAssembly builds have a curl of their own (platform/web), and nothing of this file.
#ifndef __EMSCRIPTEN__

#define CURL_DISABLE_TYPECHECK 1  // the functions themselves are defined here, not checked calls
#include <curl/curl.h>
#include <dlfcn.h>

#include <cstdarg>
#include <mutex>
#include <string>

#include "engine/Log.h"

namespace {

constexpr const char* kLibrary = "libcurl.so.4";

struct Curl {
  bool ok = false;
  CURLcode (*global_init)(long);
  CURL* (*easy_init)();
  CURLcode (*easy_setopt)(CURL*, CURLoption, ...);
  CURLcode (*easy_getinfo)(CURL*, CURLINFO, ...);
  const char* (*easy_strerror)(CURLcode);
  void (*easy_cleanup)(CURL*);
  curl_slist* (*slist_append)(curl_slist*, const char*);
  void (*slist_free_all)(curl_slist*);
  CURLM* (*multi_init)();
  CURLMcode (*multi_add_handle)(CURLM*, CURL*);
  CURLMcode (*multi_remove_handle)(CURLM*, CURL*);
  CURLMcode (*multi_perform)(CURLM*, int*);
  CURLMsg* (*multi_info_read)(CURLM*, int*);
  CURLMcode (*multi_cleanup)(CURLM*);
  CURLMcode (*multi_poll)(CURLM*, curl_waitfd[], unsigned int, int, int*);
  CURLMcode (*multi_wakeup)(CURLM*);
  curl_version_info_data* (*version_info)(CURLversion);
  CURLU* (*url)();
  CURLUcode (*url_set)(CURLU*, CURLUPart, const char*, unsigned int);
  CURLUcode (*url_get)(CURLU*, CURLUPart, char**, unsigned int);
  const char* (*url_strerror)(CURLUcode);
  void (*url_cleanup)(CURLU*);
  void (*free)(void*);
};

template <class Fn>
bool Find(void* lib, const char* name, Fn& out) {
  out = reinterpret_cast<Fn>(::dlsym(lib, name));
  return out != nullptr;
}

// The library, opened once; `ok` false when it could not be (said once in the log).
const Curl& Lib() {
  static Curl curl;
  static std::once_flag once;
  std::call_once(once, [] {
    void* lib = ::dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
      const char* why = ::dlerror();
      eng::Log::Warning(std::string("ringsip: cannot load ") + kLibrary + " (" + (why ? why : "not found") +
                        "): no web requests");
      return;
    }
    Curl c;
    const bool all = Find(lib, "curl_global_init", c.global_init) && Find(lib, "curl_easy_init", c.easy_init) &&
                     Find(lib, "curl_easy_setopt", c.easy_setopt) && Find(lib, "curl_easy_getinfo", c.easy_getinfo) &&
                     Find(lib, "curl_easy_strerror", c.easy_strerror) && Find(lib, "curl_easy_cleanup", c.easy_cleanup) &&
                     Find(lib, "curl_slist_append", c.slist_append) &&
                     Find(lib, "curl_slist_free_all", c.slist_free_all) && Find(lib, "curl_multi_init", c.multi_init) &&
                     Find(lib, "curl_multi_add_handle", c.multi_add_handle) &&
                     Find(lib, "curl_multi_remove_handle", c.multi_remove_handle) &&
                     Find(lib, "curl_multi_perform", c.multi_perform) &&
                     Find(lib, "curl_multi_info_read", c.multi_info_read) &&
                     Find(lib, "curl_multi_cleanup", c.multi_cleanup) &&
                     Find(lib, "curl_multi_poll", c.multi_poll) && Find(lib, "curl_multi_wakeup", c.multi_wakeup) &&
                     Find(lib, "curl_version_info", c.version_info) && Find(lib, "curl_url", c.url) &&
                     Find(lib, "curl_url_set", c.url_set) && Find(lib, "curl_url_get", c.url_get) &&
                     Find(lib, "curl_url_strerror", c.url_strerror) && Find(lib, "curl_url_cleanup", c.url_cleanup) &&
                     Find(lib, "curl_free", c.free);
    if (!all) {
      eng::Log::Warning(std::string("ringsip: ") + kLibrary + " lacks functions the game uses: no web requests");
      return;
    }
    c.ok = true;
    curl = c;
  });
  return curl;
}

}  // namespace

// curl's own declarations name an enum (CURLoption, CURLINFO) as the last parameter before the
// variable ones. Its type is int-sized and passed as an int, so va_start finds the arguments; clang
// warns of the enum's promotion all the same.
#if defined(__clang__)
#pragma clang diagnostic ignored "-Wvarargs"
#endif

extern "C" {

CURLcode curl_global_init(long flags) { return Lib().ok ? Lib().global_init(flags) : CURLE_FAILED_INIT; }

CURL* curl_easy_init() { return Lib().ok ? Lib().easy_init() : nullptr; }

// The value after the option is a long, a pointer, a function or a curl_off_t, by the option's
// number range (as curl.h numbers them); it is handed on as what it is.
CURLcode curl_easy_setopt(CURL* handle, CURLoption option, ...) {
  if (!Lib().ok) return CURLE_FAILED_INIT;
  va_list args;
  va_start(args, option);
  CURLcode rc;
  if (option < CURLOPTTYPE_OBJECTPOINT) {
    rc = Lib().easy_setopt(handle, option, va_arg(args, long));
  } else if (option < CURLOPTTYPE_FUNCTIONPOINT) {
    rc = Lib().easy_setopt(handle, option, va_arg(args, void*));
  } else if (option < CURLOPTTYPE_OFF_T) {
    using AnyFunction = void (*)();
    rc = Lib().easy_setopt(handle, option, va_arg(args, AnyFunction));
  } else if (option < CURLOPTTYPE_BLOB) {
    rc = Lib().easy_setopt(handle, option, va_arg(args, curl_off_t));
  } else {
    rc = Lib().easy_setopt(handle, option, va_arg(args, void*));
  }
  va_end(args);
  return rc;
}

// Every kind of information is read through a pointer.
CURLcode curl_easy_getinfo(CURL* handle, CURLINFO info, ...) {
  if (!Lib().ok) return CURLE_FAILED_INIT;
  va_list args;
  va_start(args, info);
  void* out = va_arg(args, void*);
  va_end(args);
  return Lib().easy_getinfo(handle, info, out);
}

const char* curl_easy_strerror(CURLcode code) {
  return Lib().ok ? Lib().easy_strerror(code) : "libcurl could not be loaded";
}

void curl_easy_cleanup(CURL* handle) {
  if (Lib().ok) Lib().easy_cleanup(handle);
}

curl_slist* curl_slist_append(curl_slist* list, const char* text) {
  return Lib().ok ? Lib().slist_append(list, text) : nullptr;
}

void curl_slist_free_all(curl_slist* list) {
  if (Lib().ok) Lib().slist_free_all(list);
}

CURLM* curl_multi_init() { return Lib().ok ? Lib().multi_init() : nullptr; }

CURLMcode curl_multi_poll(CURLM* multi, curl_waitfd extra[], unsigned int count, int timeoutMs, int* ready) {
  return Lib().ok ? Lib().multi_poll(multi, extra, count, timeoutMs, ready) : CURLM_BAD_HANDLE;
}

CURLMcode curl_multi_wakeup(CURLM* multi) { return Lib().ok ? Lib().multi_wakeup(multi) : CURLM_BAD_HANDLE; }

curl_version_info_data* curl_version_info(CURLversion age) { return Lib().ok ? Lib().version_info(age) : nullptr; }

CURLMcode curl_multi_add_handle(CURLM* multi, CURL* handle) {
  return Lib().ok ? Lib().multi_add_handle(multi, handle) : CURLM_INTERNAL_ERROR;
}

CURLMcode curl_multi_remove_handle(CURLM* multi, CURL* handle) {
  return Lib().ok ? Lib().multi_remove_handle(multi, handle) : CURLM_INTERNAL_ERROR;
}

CURLMcode curl_multi_perform(CURLM* multi, int* running) {
  return Lib().ok ? Lib().multi_perform(multi, running) : CURLM_INTERNAL_ERROR;
}

CURLMsg* curl_multi_info_read(CURLM* multi, int* left) { return Lib().ok ? Lib().multi_info_read(multi, left) : nullptr; }

CURLMcode curl_multi_cleanup(CURLM* multi) { return Lib().ok ? Lib().multi_cleanup(multi) : CURLM_INTERNAL_ERROR; }

CURLU* curl_url() { return Lib().ok ? Lib().url() : nullptr; }

CURLUcode curl_url_set(CURLU* url, CURLUPart part, const char* content, unsigned int flags) {
  return Lib().ok ? Lib().url_set(url, part, content, flags) : CURLUE_OUT_OF_MEMORY;
}

CURLUcode curl_url_get(CURLU* url, CURLUPart part, char** content, unsigned int flags) {
  return Lib().ok ? Lib().url_get(url, part, content, flags) : CURLUE_OUT_OF_MEMORY;
}

const char* curl_url_strerror(CURLUcode code) {
  return Lib().ok ? Lib().url_strerror(code) : "libcurl could not be loaded";
}

void curl_url_cleanup(CURLU* url) {
  if (Lib().ok) Lib().url_cleanup(url);
}

void curl_free(void* p) {
  if (Lib().ok) Lib().free(p);
}

}  // extern "C"

#endif  // __EMSCRIPTEN__
