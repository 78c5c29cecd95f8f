// Cost of the advertising manager's readiness polls: three waiters (interstitial, rewarded video,
// banner) asking an ad service that is never ready, every 0.25 s. Counts the heap allocations per
// check, which must be none: the waiters share one wait and ask by the manager's own placement ids.
#include <benchmark/benchmark.h>

#include "bench/support/AllocCounter.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <utility>

#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Time.h"
#include "services/AdService.h"
#include "services/AdsMgr.h"


namespace {

// An ad service that never has an ad.
class NeverReady final : public AdService {
 public:
  void Initialize(const std::string&, bool) override {}
  void InitializeBanner(const std::string&, bool) override {}
  bool IsReady(const std::string&) const override { return false; }
  std::shared_ptr<PlacementContent> GetPlacementContent(const std::string&) override { return nullptr; }
  void SetBannerPosition(BannerPosition) override {}
  void ShowBanner(const std::string&) override {}
  void HideBanner() override {}
};

struct Rig {
  eng::Scene scene;
  NeverReady service;
  AdsMgr* mgr = nullptr;
  Rig() {
    eng::Log::SetStderr(false);
    eng::Time::Reset();
    AdsMgr::ResetForTests();
    mgr = scene.CreateObject("AdsMgr")->AddComponent<AdsMgr>();
    mgr->adService = &service;
    mgr->game_id = "1234567";
    AdsMgr::Init();  // the banner waiter
    mgr->ShowVideo(true);
    mgr->ShowRewardedVideo([](bool) {});
    for (int i = 0; i < 120; ++i) scene.Frame(1.0f / 60.0f);  // warm up
  }
  ~Rig() { AdsMgr::ResetForTests(); }
};

void Report(benchmark::State& state, long allocs, int64_t checks) {
  static bool printed = false;  // one line for the file: both benchmarks hold the same budget
  if (checks > 0 && !std::exchange(printed, true)) {
    std::printf("budget heap allocations per ad readiness check: %.4f (at most 0) %s\n",
                static_cast<double>(allocs) / static_cast<double>(checks), allocs == 0 ? "ok" : "OVER");
    std::fflush(stdout);
  }
  state.counters["checks"] = benchmark::Counter(static_cast<double>(checks));
  state.counters["allocs_per_check"] = checks > 0 ? static_cast<double>(allocs) / static_cast<double>(checks) : 0;
  if (checks <= 0) state.SkipWithError("no readiness checks were made");
  if (allocs > 0) state.SkipWithError("readiness polls allocate");
}

// Every frame a quarter second long: each of the three waiters checks once per frame.
void BM_AdsPollEveryFrame(benchmark::State& state) {
  Rig rig;
  const long a0 = benchsupport::HeapAllocations();
  const int64_t c0 = rig.mgr->ReadyChecks();
  for (auto _ : state) rig.scene.Frame(0.25f);
  Report(state, benchsupport::HeapAllocations() - a0, rig.mgr->ReadyChecks() - c0);
}
BENCHMARK(BM_AdsPollEveryFrame);

// Steady 60 Hz frames while the waiters wait, a quarter second (fifteen frames) per iteration: one
// frame in fifteen checks, the others only count down.
void BM_AdsPollAt60Hz(benchmark::State& state) {
  Rig rig;
  const long a0 = benchsupport::HeapAllocations();
  const int64_t c0 = rig.mgr->ReadyChecks();
  for (auto _ : state)
    for (int i = 0; i < 15; ++i) rig.scene.Frame(1.0f / 60.0f);
  Report(state, benchsupport::HeapAllocations() - a0, rig.mgr->ReadyChecks() - c0);
}
BENCHMARK(BM_AdsPollAt60Hz);

}  // namespace

BENCHMARK_MAIN();
