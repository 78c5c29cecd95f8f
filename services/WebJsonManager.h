#pragma once
// The web service client: one JSON request at a time over HTTP(S), answered through callbacks.
//
// Requests run on libcurl's multi interface on a thread of their own (services/WebTransfer.h): the
// connection, the TLS handshake, the download, its decompression and the parsing of the answer as
// JSON never hold a frame, and the trust store is read once for the whole program. Once the
// request has completed, the next Update calls exactly one of the caller's callbacks, from inside
// Update on the main thread:
//   - success: no network error, no HTTP error (status 400 or more), a body that parses as JSON;
//   - failure: the network error's text, the HTTP status line ("HTTP/1.1 404 Not Found"), or
//     "answer is not valid JSON: ..." for a body that does not parse. An empty body fails with
//     an empty text.
// Either callback may be empty. A callback that throws is stopped there: the exception becomes
// one error line ("WebJsonManager: the success callback threw: ...") and the frame goes on. A request that is released before it has answered (a newer
// request replaces it, StopReq, Clear, DisposeWWW, or the component goes) calls neither.
//
// The answer is delivered only while the component updates, so it waits while its object is
// switched off (its time limit still runs). Every request has a time limit and a connect time
// limit; TLS peers and host names are checked; only http and https are spoken, and a redirect
// never leaves https. A PUT never follows a redirect (it fails with "redirect not followed: " and
// the status line), so its body reaches no other host, and over plain http it uses no proxy.
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "core/csSingleton.h"

class WebJsonManager;

struct WebTransfer;
class WebTransferThread;

// One HTTP request and, once it has completed, its outcome.
class WebRequest {
 public:
  ~WebRequest();
  WebRequest(const WebRequest&) = delete;
  WebRequest& operator=(const WebRequest&) = delete;

  const std::string& url() const { return m_Url; }
  const std::string& method() const { return m_Method; }
  bool isDone() const { return m_bDone; }
  bool isNetworkError() const { return m_bNetworkError; }
  bool isHttpError() const { return m_bHttpError; }
  long responseCode() const { return m_ResponseCode; }
  // Empty while running and after a clean answer.
  const std::string& error() const { return m_Error; }
  // The body of an answer that succeeded; empty while running and after a failure (a failed
  // answer's body is let go at once).
  const std::string& text() const;

 private:
  friend class WebJsonManager;
  WebRequest() = default;

  std::shared_ptr<WebTransfer> m_Transfer;  // shared with the transfer thread until it finishes
  WebTransferThread* m_Thread = nullptr;    // where the transfer runs and its answer is freed
  std::string m_Url, m_Method, m_Error;
  long m_ResponseCode = 0;
  bool m_bDone = false, m_bNetworkError = false, m_bHttpError = false;
  bool m_bDelivered = false;
  std::function<void(const nlohmann::json&)> m_OnSuccess;
  std::function<void(const std::string&)> m_OnFailed;
};

class WebJsonManager : public csSingleton<WebJsonManager> {
 public:
  using cbSuccessJson = std::function<void(const nlohmann::json& jsondata)>;
  using cbFailed = std::function<void(const std::string& errormessage)>;

  // Protocol version sent in the login body.
  static inline int Version = 1;
  // The web service's base address from the setting "web.server_address", ending in a slash;
  // request paths are appended to it directly.
  static std::string webServerAddress();

  // Seconds a request may take in all, and to connect; 0 or less means no limit.
  float RequestTimeout = 15.0f;
  float ConnectTimeout = 10.0f;
  // Answers longer than this fail rather than fill memory.
  static constexpr size_t MaxAnswerBytes = 8u << 20;

  WebJsonManager();
  ~WebJsonManager() override;

  // GET `_url`.
  void SendReqJson(const std::string& _url, cbSuccessJson _onSuccess, cbFailed _onFailed);
  // PUT `_json` (UTF-8) to `_url` as "application/json; charset=UTF-8".
  void SendReqJson(const std::string& _url, const std::string& _json, cbSuccessJson _onSuccess, cbFailed _onFailed);
  // Aborts the current request and forgets it; no callback runs for it.
  void StopReq();
  // Forget the current request (a request still running ends with it, without a callback).
  void Clear();
  void DisposeWWW();

  // Ten upper-case hexadecimal digits: the UTC second, then the day, hour, minute and a letter code
  // (65 to 90) in the order agreed with the web service for odd or even seconds.
  static std::string GetLocalToken();
  // PUTs {"version", "token", "id", "pw"} (id and password encrypted) to webServerAddress() +
  // "api_login.php" through the single instance, only over https (plain http only to this
  // machine, when the setting "web.allow_local_http" is true). When no request can be sent (no
  // address, an address it may not go to, no usable key, no instance) nothing goes out and `_onFailed` hears why, from a frame after this
  // call like every answer; with no scene at all there is no frame to answer in, and an error
  // line says so instead.
  static void RequestLogin(const std::string& _id, const std::string& _pw, cbSuccessJson _onSuccess,
                           cbFailed _onFailed);

  // The current request (running or completed), or null.
  const WebRequest* www() const { return m_www.get(); }
  // A request is running and has not answered yet.
  bool IsBusy() const { return m_www && !m_www->m_bDelivered; }

 protected:
  void Update() override;
  void OnDestroy() override;

 private:
  std::unique_ptr<WebRequest> NewRequest(const std::string& _url, const char* method);
  // The answer waiter: hands the request to curl; Update reports its answer.
  void fnRequestReturnJson(cbSuccessJson _onSuccess, cbFailed _onFailed);
  // Keeps a request that failed before it could be sent; Update reports it like any other.
  void FailWithoutSending(const std::string& _url, const std::string& why, cbSuccessJson _onSuccess,
                          cbFailed _onFailed);
  void Complete();
  void Deliver();
  void ReleaseAll();

  // Declared before the request, so that the request goes first.
  std::unique_ptr<WebTransferThread> m_Transfers;
  std::unique_ptr<WebRequest> m_www;
};
