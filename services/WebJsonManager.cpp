#include "services/WebJsonManager.h"

#include <openssl/crypto.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <utility>

#include "engine/Clock.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Random.h"
#include "engine/Settings.h"
#include "services/AESUtil.h"
#include "services/JsonReader.h"
#include "services/WebTransfer.h"

namespace {

// The static runs curl's global set-up once, on the first request. A failure is remembered too, so
// every later request then fails in NewRequest.
bool CurlReady() {
  static const bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  return ready;
}

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
  return true;
}

// Runs one of the caller's callbacks; this is where answers reach the game on the main thread.
// Whatever it throws stops here as one error line, so the frame and the answers after it go on.
template <class Callback, class Arg>
void RunCallback(const char* which, const Callback& callback, const Arg& arg) {
  if (!callback) return;
  try {
    callback(arg);
  } catch (const std::exception& e) {
    eng::Log::Error(std::string("WebJsonManager: the ") + which + " callback threw: " + e.what());
  } catch (...) {
    eng::Log::Error(std::string("WebJsonManager: the ") + which + " callback threw something that is not an exception");
  }
}

// Where the login's body may go: https anywhere; plain http only to this machine and only when
// the setting "web.allow_local_http" says so (a web service run locally for testing). Empty when
// it may, else why not.
std::string WhyLoginAddressRefused(std::string_view address) {
  if (StartsWithNoCase(address, "https://")) return "";
  const std::string refused =
      "the setting web.server_address is not https (plain http only to this machine, with web.allow_local_http)";
  if (!StartsWithNoCase(address, "http://") || !eng::Settings::GetBool("web.allow_local_http", false)) return refused;
  // The host: up to the path, query or fragment, without a user name and without the port.
  std::string_view authority = address.substr(7);
  authority = authority.substr(0, authority.find_first_of("/?#"));
  if (authority.find('@') != std::string_view::npos) return refused;
  std::string_view host = authority;
  if (!host.empty() && host[0] == '[') {
    host = host.substr(0, host.find(']') + 1);
  } else {
    host = host.substr(0, host.find(':'));
  }
  std::string lower;
  for (char ch : host) lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(ch))));
  const bool local = lower == "localhost" || lower == "[::1]" ||
                     (lower.rfind("127.", 0) == 0 && lower.find_first_not_of("0123456789.") == std::string::npos);
  return local ? "" : refused;
}

// Converts to whole milliseconds. A tiny limit such as 0.0002 s rounds to 0, which curl does not
// read as a limit of zero, so 1 is the least that a positive value gives. The negated test also
// sends NaN to the first branch.
long Milliseconds(float seconds) {
  if (!(seconds > 0)) return 0;  // no limit
  return std::max(1L, std::lround(static_cast<double>(seconds) * 1000.0));
}

}  // namespace

// ---- WebRequest ----

WebRequest::~WebRequest() {
  if (!m_Transfer || !m_Thread) return;
  if (!m_Transfer->finished.load(std::memory_order_acquire)) {
    m_Thread->Cancel(m_Transfer);  // it stops without calling anything
  } else {
    m_Thread->Discard(std::move(m_Transfer));  // a large answer is freed away from the frame
  }
}

const std::string& WebRequest::text() const {
  static const std::string none;
  return m_Transfer && m_bDone ? m_Transfer->response : none;
}

// ---- WebJsonManager ----

std::string WebJsonManager::webServerAddress() { return eng::Settings::GetString("web.server_address", ""); }

WebJsonManager::WebJsonManager() = default;
WebJsonManager::~WebJsonManager() { ReleaseAll(); }

void WebJsonManager::OnDestroy() {
  // Requests still running end here without a callback: whoever asked may be going too.
  ReleaseAll();
  csSingleton<WebJsonManager>::OnDestroy();
}

void WebJsonManager::ReleaseAll() {
  m_www.reset();
  m_Transfers.reset();
}

std::unique_ptr<WebRequest> WebJsonManager::NewRequest(const std::string& _url, const char* method) {
  std::unique_ptr<WebRequest> r(new WebRequest());
  r->m_Url = _url;
  r->m_Method = method;
  auto fail = [&r](const char* why) {
    r->m_Transfer.reset();
    r->m_bDone = true;
    r->m_bNetworkError = true;
    r->m_Error = why;
    return std::move(r);
  };
  if (!CurlReady()) return fail("the HTTP client could not be set up");
  auto t = std::make_shared<WebTransfer>();
  r->m_Transfer = t;
  if (!(t->easy = curl_easy_init())) return fail("the HTTP client could not be set up");
  t->maxAnswerBytes = MaxAnswerBytes;
  CURL* e = t->easy;
  // A redirect may go from http to https but never away from https, nor to any other scheme.
  const char* redirectSchemes = StartsWithNoCase(_url, "https://") ? "https" : "http,https";
  bool ok = curl_easy_setopt(e, CURLOPT_URL, _url.c_str()) == CURLE_OK &&
            curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK &&
            curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, redirectSchemes) == CURLE_OK &&
            curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L) == CURLE_OK &&
            curl_easy_setopt(e, CURLOPT_MAXREDIRS, 5L) == CURLE_OK &&
            curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L) == CURLE_OK &&
            curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, Milliseconds(RequestTimeout)) == CURLE_OK &&
            curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, Milliseconds(ConnectTimeout)) == CURLE_OK &&
            curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L) == CURLE_OK &&
            curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L) == CURLE_OK &&
            curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "") == CURLE_OK &&
            curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->errorBuffer) == CURLE_OK &&
            curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &WebTransfer::OnWrite) == CURLE_OK &&
            curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get()) == CURLE_OK &&
            curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &WebTransfer::OnHeader) == CURLE_OK &&
            curl_easy_setopt(e, CURLOPT_HEADERDATA, t.get()) == CURLE_OK;
#if LIBCURL_VERSION_NUM >= 0x075700
  // The trust store is read once and kept with the shared multi handle for a day instead of once a
  // request (reading the bundle takes about 15 ms). libcurl keeps it only for a bundle file alone,
  // so the certificate folder, which holds the same authorities as the bundle, is left out.
  if (ok) {
    curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
    if (info && info->cainfo && info->cainfo[0]) {
      curl_easy_setopt(e, CURLOPT_CAPATH, nullptr);
      curl_easy_setopt(e, CURLOPT_CA_CACHE_TIMEOUT, 86400L);
    }
  }
#endif
  if (!ok) return fail("the HTTP request could not be set up");
  return r;
}

void WebJsonManager::SendReqJson(const std::string& _url, cbSuccessJson _onSuccess, cbFailed _onFailed) {
  // Ends a request still running before the new one is built; its callbacks are dropped with it.
  DisposeWWW();
  m_www = NewRequest(_url, "GET");
  fnRequestReturnJson(std::move(_onSuccess), std::move(_onFailed));
}

void WebJsonManager::SendReqJson(const std::string& _url, const std::string& _json, cbSuccessJson _onSuccess,
                                 cbFailed _onFailed) {
  DisposeWWW();
  m_www = NewRequest(_url, "PUT");
  WebRequest& r = *m_www;
  if (!r.m_bDone) {
    WebTransfer& t = *r.m_Transfer;
    t.body = _json;
    t.headers = curl_slist_append(nullptr, "Content-Type: application/json; charset=UTF-8");
    // No "Expect: 100-continue" round trip before the body.
    if (t.headers) t.headers = curl_slist_append(t.headers, "Expect:");
    CURL* e = t.easy;
    // A body (the login's credentials) goes to the address asked for and nowhere else: a redirect
    // answers the request as a failure instead of taking the body on to another place, and a body
    // over plain http (to this machine only) never passes through a proxy.
    bool ok = t.headers && curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L) == CURLE_OK &&
              (StartsWithNoCase(_url, "https://") || curl_easy_setopt(e, CURLOPT_NOPROXY, "*") == CURLE_OK) &&
              curl_easy_setopt(e, CURLOPT_HTTPHEADER, t.headers) == CURLE_OK &&
              curl_easy_setopt(e, CURLOPT_UPLOAD, 1L) == CURLE_OK &&
              curl_easy_setopt(e, CURLOPT_READFUNCTION, &WebTransfer::OnRead) == CURLE_OK &&
              curl_easy_setopt(e, CURLOPT_READDATA, &t) == CURLE_OK &&
              curl_easy_setopt(e, CURLOPT_SEEKFUNCTION, &WebTransfer::OnSeek) == CURLE_OK &&
              curl_easy_setopt(e, CURLOPT_SEEKDATA, &t) == CURLE_OK &&
              curl_easy_setopt(e, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(t.body.size())) == CURLE_OK;
    if (!ok) {
      r.m_Transfer.reset();
      r.m_bDone = true;
      r.m_bNetworkError = true;
      r.m_Error = "the HTTP request could not be set up";
    }
  }
  fnRequestReturnJson(std::move(_onSuccess), std::move(_onFailed));
}

void WebJsonManager::fnRequestReturnJson(cbSuccessJson _onSuccess, cbFailed _onFailed) {
  WebRequest& r = *m_www;
  r.m_OnSuccess = std::move(_onSuccess);
  r.m_OnFailed = std::move(_onFailed);
  if (r.m_bDone) return;  // failed while being set up; Update reports it
  if (!m_Transfers) m_Transfers = std::make_unique<WebTransferThread>();
  if (!m_Transfers->Start(r.m_Transfer)) {
    r.m_Transfer.reset();
    r.m_bDone = true;
    r.m_bNetworkError = true;
    r.m_Error = "the HTTP request could not be started";
    return;
  }
  r.m_Thread = m_Transfers.get();
}

// Builds a request without a curl handle. Because it is already done, fnRequestReturnJson only
// stores the callbacks, and the failure arrives from a later Update rather than from inside the
// caller's own call.
void WebJsonManager::FailWithoutSending(const std::string& _url, const std::string& why, cbSuccessJson _onSuccess,
                                        cbFailed _onFailed) {
  DisposeWWW();
  m_www.reset(new WebRequest());
  m_www->m_Url = _url;
  m_www->m_Method = "PUT";
  m_www->m_bDone = true;
  m_www->m_bNetworkError = true;
  m_www->m_Error = why;
  fnRequestReturnJson(std::move(_onSuccess), std::move(_onFailed));
}

void WebJsonManager::StopReq() {
  // Taking the transfer out of curl aborts it.
  m_www.reset();
}

void WebJsonManager::Clear() { DisposeWWW(); }

void WebJsonManager::DisposeWWW() { m_www.reset(); }

void WebJsonManager::Update() {
  if (!m_www || m_www->m_bDelivered) return;
  if (!m_www->m_bDone && m_Transfers) {
    m_Transfers->Pump();  // only where there is no transfer thread
    if (m_www->m_Transfer && m_www->m_Transfer->finished.load(std::memory_order_acquire)) Complete();
  }
  if (m_www && m_www->m_bDone && !m_www->m_bDelivered) Deliver();
}

void WebJsonManager::Complete() {
  WebRequest& r = *m_www;
  const WebTransfer& t = *r.m_Transfer;
  r.m_bDone = true;
  r.m_ResponseCode = t.responseCode;
  if (t.result != CURLE_OK) {
    r.m_bNetworkError = true;
    if (t.tooLarge)
      r.m_Error = "answer is larger than " + std::to_string(MaxAnswerBytes) + " bytes";
    else
      r.m_Error = t.errorBuffer[0] ? std::string(t.errorBuffer) : std::string(curl_easy_strerror(t.result));
  } else if (r.m_ResponseCode >= 300 && r.m_ResponseCode < 400) {
    // Only a request with a body stops at a redirect; a GET follows it.
    r.m_bHttpError = true;
    r.m_Error = "redirect not followed: " +
                (t.statusLine.empty() ? "HTTP " + std::to_string(r.m_ResponseCode) : t.statusLine);
  } else if (r.m_ResponseCode >= 400) {
    r.m_bHttpError = true;
    r.m_Error = t.statusLine.empty() ? "HTTP " + std::to_string(r.m_ResponseCode) : t.statusLine;
  } else if (!t.parseError.empty()) {
    r.m_Error = "answer is not valid JSON: " + t.parseError;
  }
}

void WebJsonManager::Deliver() {
  WebRequest& r = *m_www;
  r.m_bDelivered = true;
  cbSuccessJson onSuccess = std::exchange(r.m_OnSuccess, nullptr);
  cbFailed onFailed = std::exchange(r.m_OnFailed, nullptr);
  // The answer stays with its transfer (freed on the transfer thread when the request goes), so
  // a callback may send the next request, which lets this one go, while it reads the answer.
  std::shared_ptr<WebTransfer> transfer = r.m_Transfer;
  if (transfer && !r.m_bNetworkError && !r.m_bHttpError && r.m_Error.empty() && !transfer->response.empty()) {
    RunCallback("success", onSuccess, transfer->data);
    if (m_Transfers) m_Transfers->Discard(std::move(transfer));
    return;
  }
  std::string error = r.m_Error;  // empty for an empty body
  eng::Log::Warning(error.empty() ? std::string("WebJsonManager: empty answer")
                                  : "WebJsonManager: request failed: " + error);
  RunCallback("failure", onFailed, error);
}

namespace {
// The token's letter comes from a generator of its own, seeded from the clock when the first
// token is made: a login never draws from the stream of play.
eng::Random& TokenRandom() {
  static eng::Random r(static_cast<uint64_t>(eng::Clock::UtcMilliseconds()));
  return r;
}
}  // namespace

// The second comes first and its parity tells which order follows. With day 15, 09:30 and letter
// 75, second 7 gives 070F091E4B and second 8 gives 084B1E0F09. Each value is below 256, so it
// fills exactly two digits.
std::string WebJsonManager::GetLocalToken() {
  eng::DateTime t = eng::DateTime::FromSecondsSinceEpoch(eng::Clock::UtcSeconds());
  int letter = TokenRandom().RangeInt(65, 91);  // 'A' to 'Z'
  // The two orders agreed with the web service.
  int v[4];
  if (t.second % 2 == 1) {
    v[0] = t.day, v[1] = t.hour, v[2] = t.minute, v[3] = letter;
  } else {
    v[0] = letter, v[1] = t.minute, v[2] = t.day, v[3] = t.hour;
  }
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02X%02X%02X%02X%02X", static_cast<unsigned>(t.second), static_cast<unsigned>(v[0]),
                static_cast<unsigned>(v[1]), static_cast<unsigned>(v[2]), static_cast<unsigned>(v[3]));
  return buf;
}

void WebJsonManager::RequestLogin(const std::string& _id, const std::string& _pw, cbSuccessJson _onSuccess,
                                  cbFailed _onFailed) {
  const std::string address = webServerAddress();
  std::string why, id, pw, err;
  if (address.empty()) {
    why = "login not sent: the setting web.server_address is not set";
  } else if (std::string refused = WhyLoginAddressRefused(address); !refused.empty()) {
    why = "login not sent: " + refused;
  } else {
    id = AESUtil::Encrypt(_id, &err);
    if (err.empty()) pw = AESUtil::Encrypt(_pw, &err);
    if (!err.empty()) why = "login not sent: " + err;
  }
  WebJsonManager* manager = InitInstance();
  if (!manager) {
    // Answered from a frame like every other answer, never inside this call.
    const std::string noClient = "login not sent: the web client is not available";
    eng::Scene* scene = eng::Scene::Current();
    if (!scene) {
      eng::Log::Error("WebJsonManager: " + noClient + ", and no scene runs frames to answer in");
      return;
    }
    if (_onFailed)
      scene->CallSoon([onFailed = std::move(_onFailed), noClient] { RunCallback("failure", onFailed, noClient); },
                      "RequestLogin");
    return;
  }
  const std::string url = address + "api_login.php";
  if (!why.empty()) {
    manager->FailWithoutSending(url, why, std::move(_onSuccess), std::move(_onFailed));
    return;
  }
  nlohmann::ordered_json body;
  body["version"] = Version;
  body["token"] = GetLocalToken();
  body["id"] = id;
  body["pw"] = pw;
  manager->SendReqJson(url, body.dump(), std::move(_onSuccess), std::move(_onFailed));
}
