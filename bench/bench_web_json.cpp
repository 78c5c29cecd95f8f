// Frame cost of the web client. A frame with a request in flight against a frame without one, and
// the longest frame while requests of every kind run one after another — small, a 7.7 MB answer,
// the same answer gzip-compressed, a 50 MB answer that fails at the size limit, an HTTP error, a
// refused connection and an HTTPS peer whose certificate fails the check, twice (the second is
// answered sooner: the trust store is read only once) — against the longest
// frame of as many frames without a request, in the same run. Targets: a quiet frame with a
// request in flight at most 50 us dearer; the longest frame with requests at most 1 ms longer.
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/csSingleton.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "services/WebJsonManager.h"
#include "tests/web_test_support.h"

namespace {

constexpr float kDt = 1.0f / 60.0f;
using Clock = std::chrono::steady_clock;

// Answers /hold only when released (or after a minute).
class HoldingServer {
 public:
  HoldingServer() {
    svr_.Get("/hold", [this](const httplib::Request&, httplib::Response& res) {
      {
        std::unique_lock lock(mu_);
        ++arrived_;
        cv_.notify_all();
        cv_.wait_for(lock, std::chrono::minutes(1), [this] { return released_; });
      }
      res.set_content(R"({"ok": true})", "application/json");
    });
    port_ = svr_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { svr_.listen_after_bind(); });
  }
  ~HoldingServer() {
    Release();
    svr_.stop();
    thread_.join();
  }
  bool ok() const { return port_ > 0; }
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/hold"; }
  // Waits until the request has reached the server, running frames meanwhile.
  bool WaitForArrival(eng::Scene& scene) {
    auto deadline = Clock::now() + std::chrono::seconds(10);
    while (Clock::now() < deadline) {
      {
        std::lock_guard lock(mu_);
        if (arrived_ > 0) return true;
      }
      scene.Frame(kDt);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  }
  void Release() {
    std::lock_guard lock(mu_);
    released_ = true;
    cv_.notify_all();
  }

 private:
  httplib::Server svr_;
  std::thread thread_;
  std::mutex mu_;
  std::condition_variable cv_;
  int arrived_ = 0;
  bool released_ = false;
  int port_ = -1;
};

WebJsonManager* MakeClient(eng::Scene& scene) {
  // Earlier singletons are cleared first so that the client is made anew for this scene; the one
  // frame below keeps first-frame work out of the timings.
  csSingletonBase::ResetForTests();
  WebJsonManager* m = WebJsonManager::InitInstance();
  scene.Frame(kDt);
  return m;
}

double MeanFrameSeconds(eng::Scene& scene, int frames) {
  auto t0 = Clock::now();
  for (int i = 0; i < frames; ++i) scene.Frame(kDt);
  return std::chrono::duration<double>(Clock::now() - t0).count() / frames;
}

void BM_FrameWithoutRequest(benchmark::State& state) {
  eng::Scene scene;
  if (!MakeClient(scene)) {
    state.SkipWithError("no client");
    return;
  }
  for (auto _ : state) scene.Frame(kDt);
  csSingletonBase::ResetForTests();
}
BENCHMARK(BM_FrameWithoutRequest);

constexpr double kBudgetOverIdleUs = 50;

void BM_FrameWithRequestInFlight(benchmark::State& state) {
  HoldingServer server;
  eng::Scene scene;
  WebJsonManager* client = MakeClient(scene);
  if (!server.ok() || !client) {
    state.SkipWithError("no server or client");
    return;
  }
  const double idle = MeanFrameSeconds(scene, 20000);
  client->RequestTimeout = 0;  // the server decides when it answers
  bool answered = false;
  client->SendReqJson(server.Url(), [&](const nlohmann::json&) { answered = true; },
                      [&](const std::string&) { answered = true; });
  if (!server.WaitForArrival(scene)) {
    state.SkipWithError("the request never reached the server");
    return;
  }
  auto t0 = Clock::now();
  int64_t frames = 0;
  for (auto _ : state) {
    scene.Frame(kDt);
    ++frames;
  }
  double inFlight = std::chrono::duration<double>(Clock::now() - t0).count() /
                    static_cast<double>(frames > 0 ? frames : 1);
  if (answered || !client->IsBusy()) state.SkipWithError("the request answered while being measured");
  state.counters["over_idle_us"] = (inFlight - idle) * 1e6;
  static bool printed = false;  // the library may call this more than once while it sizes the run
  if (!std::exchange(printed, true)) {
    std::printf("budget quiet frame with a request in flight: %.2f us over a frame without one (at most %.0f) %s\n",
                (inFlight - idle) * 1e6, kBudgetOverIdleUs, (inFlight - idle) * 1e6 <= kBudgetOverIdleUs ? "ok" : "OVER");
    std::fflush(stdout);
  }
  server.Release();
  client->StopReq();
  csSingletonBase::ResetForTests();
}
BENCHMARK(BM_FrameWithRequestInFlight);

// ---- the longest frame while requests of every kind run ----

// A JSON answer of about `bytes`: an array of small records, as a leaderboard would send.
std::string BigAnswer(size_t bytes) {
  std::string s = "[";
  for (int i = 0; s.size() < bytes; ++i) {
    if (i) s += ',';
    s += R"({"rank": )" + std::to_string(i) + R"(, "name": "player )" + std::to_string(i * 7919 % 100000) +
         R"(", "score": )" + std::to_string(1000000 - i) + R"(, "date": "2027-01-04"})";
  }
  return s + "]";
}

std::string Gzip(const std::string& in) {
  z_stream z{};
  if (deflateInit2(&z, 6, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) return {};
  std::string out(deflateBound(&z, in.size()), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
  z.avail_in = static_cast<uInt>(in.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

struct Kind {
  const char* name;
  std::string url;
  double longestMs = 0;
  double tookSeconds = 0;
  bool answered = false;
};

// Runs frames as the game's loop would between them (a short sleep instead of the 60 Hz wait, so the
// run stays short) until `done`; returns the longest frame in milliseconds.
template <class Done>
double LongestFrameMs(eng::Scene& scene, Done done, int minFrames, std::chrono::seconds limit) {
  double longest = 0;
  auto deadline = Clock::now() + limit;
  for (int i = 0; (i < minFrames || !done()) && Clock::now() < deadline; ++i) {
    auto t0 = Clock::now();
    scene.Frame(kDt);
    longest = std::max(longest, std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
  return longest;
}

constexpr double kBudgetLongestOverMs = 1.0;

void BM_LongestFrameWithRequestsOfEveryKind(benchmark::State& state) {
  const std::string big = BigAnswer(7'700'000);
  const std::string bigGz = Gzip(big);
  const std::string huge(50u << 20, ' ');
  webtest::LoopbackServer http;
  http.svr().Get("/small", [](const httplib::Request&, httplib::Response& res) {
    res.set_content(R"({"ok": true, "score": 12})", "application/json");
  });
  // Sent as bytes the server does not compress on its own (it would, with brotli, for a JSON type).
  http.svr().Get("/large", [&](const httplib::Request&, httplib::Response& res) {
    res.set_content(big, "application/octet-stream");
  });
  http.svr().Get("/large-gzip", [&](const httplib::Request&, httplib::Response& res) {
    res.set_header("Content-Encoding", "gzip");
    res.set_content(bigGz, "application/octet-stream");
  });
  http.svr().Get("/huge", [&](const httplib::Request&, httplib::Response& res) {
    res.set_content(huge, "application/octet-stream");
  });
  http.svr().Get("/missing", [](const httplib::Request&, httplib::Response& res) { res.status = 404; });
  webtest::SelfSigned cert;
  auto tlsServer = std::make_unique<httplib::SSLServer>(cert.cert.get(), cert.key.get());
  tlsServer->Get("/small", [](const httplib::Request&, httplib::Response& res) {
    res.set_content(R"({"ok": true})", "application/json");
  });
  webtest::LoopbackServer https(std::move(tlsServer), "https");
  if (!cert.ok() || !http.Start() || !https.Start()) {
    state.SkipWithError("no loopback servers");
    return;
  }
  // A port nobody listens on: bound, then closed.
  std::string refused;
  {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
      state.SkipWithError("no free port");
      return;
    }
    close(fd);
    refused = "http://127.0.0.1:" + std::to_string(ntohs(a.sin_port)) + "/small";
  }

  double idleLongest = 0, requestLongest = 0;
  std::vector<Kind> kinds;
  for (auto _ : state) {
    eng::Scene scene;
    WebJsonManager* client = MakeClient(scene);
    kinds = {{"small", http.Url("small")},          {"7.7 MB", http.Url("large")},
             {"7.7 MB gzip", http.Url("large-gzip")}, {"50 MB (fails)", http.Url("huge")},
             {"HTTP 404", http.Url("missing")},     {"refused", refused},
             {"HTTPS (untrusted)", https.Url("small")}, {"second HTTPS (untrusted)", https.Url("small")}};
    int framesWithRequests = 0;
    for (Kind& k : kinds) {
      client->SendReqJson(k.url, [&k](const nlohmann::json&) { k.answered = true; },
                          [&k](const std::string&) { k.answered = true; });
      int frames = 0;
      auto started = Clock::now();
      k.longestMs = LongestFrameMs(scene, [&] { return k.answered && ++frames > 3; }, 0, std::chrono::seconds(30));
      // The next request lets this one go: its answer is freed in that frame.
      framesWithRequests += frames;
      k.tookSeconds = std::chrono::duration<double>(Clock::now() - started).count();
      requestLongest = std::max(requestLongest, k.longestMs);
    }
    client->Clear();
    idleLongest = std::max(idleLongest, LongestFrameMs(scene, [] { return true; }, std::max(framesWithRequests, 600),
                                                      std::chrono::seconds(30)));
    csSingletonBase::ResetForTests();
  }
  state.counters["longest_ms"] = requestLongest;
  state.counters["idle_longest_ms"] = idleLongest;
  static bool printed = false;
  if (!std::exchange(printed, true)) {
    for (const Kind& k : kinds)
      std::printf("  longest frame while a %s request runs: %.3f ms (answered after %.2f s)%s\n", k.name,
                  k.longestMs, k.tookSeconds, k.answered ? "" : " (never answered)");
    const double over = requestLongest - idleLongest;
    bool allAnswered = std::all_of(kinds.begin(), kinds.end(), [](const Kind& k) { return k.answered; });
    std::printf(
        "budget longest frame with requests of every kind: %.3f ms, without one %.3f ms, %.3f ms over (at most %.1f) "
        "%s\n",
        requestLongest, idleLongest, over, kBudgetLongestOverMs,
        allAnswered && over <= kBudgetLongestOverMs ? "ok" : "OVER");
    std::fflush(stdout);
  }
}
BENCHMARK(BM_LongestFrameWithRequestsOfEveryKind)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  eng::Log::SetStderr(false);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
