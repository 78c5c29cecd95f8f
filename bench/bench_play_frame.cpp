// One headless frame of steady play on the whole play field: the three-ring stage with the most
// arcs of all shipped stages, played by the auto-player (the line grows, draws rings in through
// the gaps, retracts; arcs turn and change speed; pickups turn; effects and sounds come and go).
// Reports the median frame (Scene::Frame, the game's logic) with frames per second and the ratio
// to an empty frame loop, and counts the heap allocations over 10,000 frames of steady play: there
// must be none. The frame in which a stage is cleared (its analytics event and log line) and the
// start of the next stage are not steady play; their allocations are reported on their own.
#include <benchmark/benchmark.h>

#include "bench/support/AllocCounter.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <new>
#include <vector>

#include "scene/PlayFieldBuilder.h"
#include "harness/HeadlessGame.h"
#include "core/ProgramDefine.h"
#include "engine/Object.h"
#include "engine/Time.h"
#include "stage/AutoPlayer.h"
#include "stage/Player.h"
#include "stage/PlayerButton.h"
#include "stage/StageInfo.h"
#include "stage/StageMgr.h"
#include "bench/support/Frames.h"


namespace {

using Clock = std::chrono::steady_clock;
constexpr int kCountedFrames = 10000;

struct Play {
  ringsip::HeadlessGame game;
  ringsip::PlayField& f;
  AutoPlayer planner;
  int level;
  bool held = false;
  long stages = 0;

  Play()
      : game(Options()),
        f(game.field()),
        planner(*f.player, *f.stageMgr, *f.enemyMgr, f.items),
        level(benchsupport::BusiestStage(*f.stageMgr)) {
    game.StartStage(level);
    // Warm up: every pool and list reaches its steady size.
    for (int i = 0; i < 3000; ++i) Step();
  }
  static ringsip::HeadlessOptions Options() {
    ringsip::HeadlessOptions o;
    o.quietLog = true;
    o.seed = 42;
    return o;
  }
  // Between frames: a finished stage starts again (not part of a frame of play).
  void NextIfDone() {
    if (f.player->Status() == Player::eStatus::play) return;
    ++stages;
    game.StartStage(level);
    held = false;
  }
  // The input of the coming frame, as the play button gives it.
  void Input() {
    const bool hold = planner.Decide(game.step());
    if (hold != held) f.button->OnPress(held = hold);
  }
  void Step() {
    NextIfDone();
    Input();
    game.Frame();
  }
};

void BM_EmptyFrame(benchmark::State& state) { benchsupport::RunEmptyFrames(state); }
BENCHMARK(BM_EmptyFrame);

void BM_PlayFrame(benchmark::State& state) {
  Play play;
  const double empty = benchsupport::EmptyFrameMedianUs();

  // Allocations over 10,000 frames of steady play, the planner's input included.
  std::vector<double> times;
  times.reserve(kCountedFrames);
  long allocs = 0, endAllocs = 0, ends = 0;
  for (int steady = 0; steady < kCountedFrames;) {
    play.NextIfDone();
    const long before = benchsupport::HeapAllocations();
    play.Input();
    const auto a = Clock::now();
    play.game.Frame();
    const auto b = Clock::now();
    const long made = benchsupport::HeapAllocations() - before;
    if (play.f.player->Status() != Player::eStatus::play) {
      endAllocs += made;  // the stage ended in this frame
      ++ends;
      continue;
    }
    allocs += made;
    ++steady;
    times.push_back(std::chrono::duration<double, std::micro>(b - a).count());
  }

  // The reported time is that of the frames alone (the planner's input between them is not).
  for (auto _ : state) {
    play.NextIfDone();
    play.Input();
    const auto a = Clock::now();
    play.game.Frame();
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - a).count());
  }

  const double median = benchsupport::Median(times);
  state.counters["median_us"] = median;
  state.counters["fps"] = median > 0 ? 1e6 / median : 0;
  state.counters["empty_frame_us"] = empty;
  state.counters["ratio_to_empty"] = empty > 0 ? median / empty : 0;
  state.counters["allocs_per_frame"] = static_cast<double>(allocs) / kCountedFrames;
  state.counters["allocs_per_stage_end"] = ends ? static_cast<double>(endAllocs) / static_cast<double>(ends) : 0;
  state.counters["stage"] = play.level + 1;
  state.counters["stages_played"] = static_cast<double>(play.stages);
  if (allocs > 0) state.SkipWithError("steady play allocated on the heap");
  else if (median >= 20.0) state.SkipWithError("the median frame of play took 20 us or more");
}
BENCHMARK(BM_PlayFrame)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
