#pragma once
// Small pieces the frame benchmarks share: the median of timed frames, the median of an empty
// scene frame (the floor a frame's cost is compared with), the busiest stage, and the heap blocks
// per step of a benchmark loop.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "bench/support/AllocCounter.h"
#include "engine/Object.h"
#include "engine/Time.h"
#include "stage/StageInfo.h"
#include "stage/StageMgr.h"

namespace benchsupport {

inline double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
  return v[v.size() / 2];
}

// Microseconds of one frame of an empty scene, the median of many.
inline double EmptyFrameMedianUs(float step = 1.0f / 60) {
  eng::Scene scene;
  std::vector<double> t(20000);
  for (double& d : t) {
    const auto a = std::chrono::steady_clock::now();
    scene.Frame(step);
    d = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - a).count();
  }
  return Median(std::move(t));
}

// The floor the frame benchmarks report beside their own: frames of an empty scene.
inline void RunEmptyFrames(benchmark::State& state, float step = 1.0f / 60) {
  eng::Scene scene;
  eng::Time::Reset();
  for (auto _ : state) scene.Frame(step);
}

inline bool ThreeRings(const StageInfo& st) { return st.RollMax == 3; }
inline bool Timed(const StageInfo& st) { return st.PlayTime > 0; }

// The stage with the most arcs among those `keep` accepts (by default the three-ring stages).
inline int BusiestStage(const StageMgr& s, bool (*keep)(const StageInfo&) = ThreeRings) {
  int best = 0, most = -1;
  for (size_t i = 0; i < s.StageList.size(); ++i) {
    const StageInfo& st = s.StageList[i];
    if (!keep(st)) continue;
    int arcs = 0;
    for (int k = 0; k < st.EnemyMax && k < static_cast<int>(st.EnemyList.size()); ++k)
      arcs += static_cast<int>(st.EnemyList[static_cast<size_t>(k)].InfoList.size());
    if (arcs > most) {
      most = arcs;
      best = static_cast<int>(i);
    }
  }
  return best;
}

// Runs `step` once per iteration of the benchmark's loop; returns the heap blocks taken per step
// (all threads) and sets the counter `counter` to it.
template <class Step>
double AllocsPerStep(benchmark::State& state, Step&& step, const char* counter = "allocs_per_frame") {
  const long before = HeapAllocations();
  long steps = 0;
  for (auto _ : state) {
    step();
    ++steps;
  }
  const long allocs = HeapAllocations() - before;
  const double per = steps ? static_cast<double>(allocs) / static_cast<double>(steps) : 0;
  state.counters[counter] = per;
  return per;
}

}  // namespace benchsupport
