#pragma once
// Shared set-up for the web client's tests: known web settings for the test's lifetime, a loopback
// HTTP server on 127.0.0.1 running in its own thread, and a frame loop with a deadline.
#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "engine/Object.h"
#include "engine/Settings.h"

namespace webtest {

inline constexpr const char* kTestKey = "0123456789abcdef0123456789abcdef";

// The web settings a test needs; the game's own settings come back afterwards.
class WebSettings {
 public:
  explicit WebSettings(const std::string& serverAddress = "https://web.test.invalid/", const char* key = kTestKey) {
    std::string err;
    eng::Settings::LoadFromText(R"({"web": {}})", &err);
    eng::Settings::Set("web.server_address", serverAddress);
    if (key) eng::Settings::Set("web.aes_key", key);
  }
  ~WebSettings() {
    std::string err;
    eng::Settings::Load(std::string(RINGSIP_SOURCE_ASSETS) + "/settings.json", &err);
  }
  WebSettings(const WebSettings&) = delete;
  WebSettings& operator=(const WebSettings&) = delete;
};

// An HTTP server on 127.0.0.1 and a free port. Routes go on `svr` before Start().
class LoopbackServer {
 public:
  // Plain HTTP by default; pass an httplib::SSLServer for HTTPS.
  explicit LoopbackServer(std::unique_ptr<httplib::Server> server = std::make_unique<httplib::Server>(),
                          std::string scheme = "http")
      : server_(std::move(server)), scheme_(std::move(scheme)) {}
  ~LoopbackServer() { Stop(); }
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  httplib::Server& svr() { return *server_; }

  bool Start() {
    server_->set_keep_alive_timeout(1);
    port_ = server_->bind_to_any_port("127.0.0.1");
    if (port_ <= 0) return false;
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!server_->is_running() && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return server_->is_running();
  }
  void Stop() {
    if (thread_.joinable()) {
      server_->stop();
      thread_.join();
    }
  }

  int port() const { return port_; }
  std::string Base() const { return scheme_ + "://127.0.0.1:" + std::to_string(port_) + "/"; }
  std::string Url(const std::string& path) const { return Base() + path; }

 private:
  std::unique_ptr<httplib::Server> server_;
  std::string scheme_;
  int port_ = -1;
  std::thread thread_;
};

struct X509Free {
  void operator()(X509* x) const { X509_free(x); }
};
struct PKeyFree {
  void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};

// A self-signed certificate for 127.0.0.1, valid now: its only fault is that no authority signed
// it, so a client that checks its peers refuses it after the handshake.
struct SelfSigned {
  std::unique_ptr<X509, X509Free> cert;
  std::unique_ptr<EVP_PKEY, PKeyFree> key;

  SelfSigned() {
    key.reset(EVP_EC_gen("P-256"));
    cert.reset(X509_new());
    if (!key || !cert) return;
    X509* x = cert.get();
    X509_set_version(x, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(x), 1);
    X509_gmtime_adj(X509_getm_notBefore(x), -3600);
    X509_gmtime_adj(X509_getm_notAfter(x), 3600);
    X509_set_pubkey(x, key.get());
    X509_NAME* name = X509_get_subject_name(x);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
    X509_set_issuer_name(x, name);
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, x, x, nullptr, nullptr, 0);
    X509_EXTENSION* san = X509V3_EXT_conf_nid(nullptr, &ctx, NID_subject_alt_name, "IP:127.0.0.1");
    if (!san) return;
    X509_add_ext(x, san, -1);
    X509_EXTENSION_free(san);
    signed_ = X509_sign(x, key.get(), EVP_sha256()) > 0;
  }
  bool ok() const { return signed_; }

 private:
  bool signed_ = false;
};

struct FrameStats {
  int frames = 0;
  double longestFrameSeconds = 0;
};

// Runs frames of 1/60 s until `done` holds or `limit` of real time has passed; false on the deadline.
inline bool RunFramesUntil(eng::Scene& scene, const std::function<bool()>& done,
                           std::chrono::milliseconds limit = std::chrono::seconds(20), FrameStats* stats = nullptr) {
  using clock = std::chrono::steady_clock;
  auto deadline = clock::now() + limit;
  while (!done()) {
    if (clock::now() > deadline) return false;
    auto t0 = clock::now();
    scene.Frame(1.0f / 60.0f);
    double took = std::chrono::duration<double>(clock::now() - t0).count();
    if (stats) {
      ++stats->frames;
      if (took > stats->longestFrameSeconds) stats->longestFrameSeconds = took;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// Runs frames for a stretch of real time (to see that nothing more happens).
inline void RunFramesFor(eng::Scene& scene, std::chrono::milliseconds span) {
  auto end = std::chrono::steady_clock::now() + span;
  RunFramesUntil(scene, [&] { return std::chrono::steady_clock::now() >= end; }, span + std::chrono::seconds(5));
}

}  // namespace webtest
