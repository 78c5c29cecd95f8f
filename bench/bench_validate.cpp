// The validation's speed: one shard of `ringsip --validate` (every avatar, five seeds: 1,800 runs
// of thirty stages) spread over the machine's cores, beside its floor measured in the same run: the same
// runs played one after the other in one process, divided by the cores (a perfect spread). The
// stages are read once for all the runs in both. The budget line holds the spread within 2 x the
// floor and prints the runs per second.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

#include "engine/Log.h"
#include "harness/AutoPlay.h"

namespace {

constexpr double kRatioLimit = 2.0;

double Seconds(const ringsip::ValidateOptions& o, ringsip::ValidateReport* report) {
  const auto a = std::chrono::steady_clock::now();
  *report = ringsip::ValidateStages(o);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - a).count();
}

void BM_ValidateShard(benchmark::State& state) {
  eng::Log::SetStderr(false);
  ringsip::ValidateOptions o;
  o.assets = RINGSIP_SOURCE_ASSETS;
  o.shard = 0;
  o.shards = 5;
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  double spread = 0, alone = 0;
  ringsip::ValidateReport report;
  int workers = 1;
  for (auto _ : state) {
    o.workers = 0;
    spread = Seconds(o, &report);
    workers = report.workers;
    if (!report.ok()) {
      state.SkipWithError("the validation failed");
      return;
    }
    o.workers = 1;
    alone = Seconds(o, &report);
    state.SetIterationTime(spread);
  }
  const double floor = alone / cores, ratio = floor > 0 ? spread / floor : 0;
  state.counters["runs_per_second"] = report.runs / spread;
  state.counters["ratio"] = ratio;
  std::printf("budget --validate, %d runs over %d process(es): %.2f s (%.0f runs per second), floor (the same runs in one "
              "process, %.2f s, over %u cores) %.2f s, %.2f x (at most %.1f) %s\n",
              report.runs, workers, spread, report.runs / spread, alone, cores, floor, ratio, kRatioLimit,
              ratio <= kRatioLimit ? "ok" : "OVER");
  std::fflush(stdout);
  if (ratio > kRatioLimit) state.SkipWithError("the runs are not spread over the cores");
}
BENCHMARK(BM_ValidateShard)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
