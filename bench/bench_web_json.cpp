// Frame cost of the web client: a frame with a request in flight (the loopback server holds its
// answer) against a frame without one. Target: no more than 50 us above the idle frame; the
// in-flight benchmark reports the difference as "over_idle_us".
#include <benchmark/benchmark.h>
#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

#include "core/csSingleton.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "services/WebJsonManager.h"

namespace {

constexpr float kDt = 1.0f / 60.0f;

// Answers /hold only when released (or after a minute).
class HoldingServer {
 public:
  HoldingServer() {
    // Runs on one of the server's own threads, so arrived_ and released_ are touched only under
    // mu_.
    svr_.Get("/hold", [this](const httplib::Request&, httplib::Response& res) {
      {
        std::unique_lock lock(mu_);
        ++arrived_;
        cv_.notify_all();
        // The wait gives up mu_, which lets WaitForArrival and Release take it; the predicate also
        // lets a request pass at once if Release came first.
        cv_.wait_for(lock, std::chrono::minutes(1), [this] { return released_; });
      }
      res.set_content(R"({"ok": true})", "application/json");
    });
    // Binding happens before the thread starts, so Url() has its port as soon as the constructor
    // returns.
    port_ = svr_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { svr_.listen_after_bind(); });
  }
  ~HoldingServer() {
    // A handler still waiting could hold up the join for as long as a minute, so it is released
    // first; stop() then ends listen_after_bind and with it the thread.
    Release();
    svr_.stop();
    thread_.join();
  }
  bool ok() const { return port_ > 0; }
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/hold"; }
  // Waits until the request has reached the server, running frames meanwhile.
  bool WaitForArrival(eng::Scene& scene) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
      {
        // The lock ends before the frame and the sleep, so the handler can record the arrival
        // meanwhile.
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

// The total time is divided by frames, which must therefore be above zero.
double MeanFrameSeconds(eng::Scene& scene, int frames) {
  auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < frames; ++i) scene.Frame(kDt);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / frames;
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
  // Declared before the scene, the server is destroyed after it.
  HoldingServer server;
  eng::Scene scene;
  WebJsonManager* client = MakeClient(scene);
  if (!server.ok() || !client) {
    state.SkipWithError("no server or client");
    return;
  }
  // The baseline uses the same scene and client before the request is sent, so the difference
  // shows what the request adds.
  const double idle = MeanFrameSeconds(scene, 20000);
  client->RequestTimeout = 0;  // the server decides when it answers
  bool answered = false;
  client->SendReqJson(server.Url(), [&](const nlohmann::json&) { answered = true; },
                      [&](const std::string&) { answered = true; });
  if (!server.WaitForArrival(scene)) {
    state.SkipWithError("the request never reached the server");
    return;
  }
  auto t0 = std::chrono::steady_clock::now();
  int64_t frames = 0;
  for (auto _ : state) {
    scene.Frame(kDt);
    ++frames;
  }
  double inFlight = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() /
                    static_cast<double>(frames > 0 ? frames : 1);
  // Had the request ended early, the mean would mix in idle frames; a run that outlasts the
  // server's one-minute limit also ends up here.
  if (answered || !client->IsBusy()) state.SkipWithError("the request answered while being measured");
  // Seconds become microseconds: 12 us in flight against 4 us idle gives 8, and noise can make the
  // result negative.
  state.counters["over_idle_us"] = (inFlight - idle) * 1e6;
  static bool printed = false;  // the library may call this more than once while it sizes the run
  // exchange returns the old value, so only the first call to get here prints, while later ones
  // still set the counter.
  if (!std::exchange(printed, true)) {
    std::printf("budget frame with a request in flight: %.2f us over a frame without one (at most %.0f) %s\n",
                (inFlight - idle) * 1e6, kBudgetOverIdleUs, (inFlight - idle) * 1e6 <= kBudgetOverIdleUs ? "ok" : "OVER");
    std::fflush(stdout);
  }
  server.Release();
  client->StopReq();
  csSingletonBase::ResetForTests();
}
BENCHMARK(BM_FrameWithRequestInFlight);

}  // namespace

int main(int argc, char** argv) {
  eng::Log::SetStderr(false);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
