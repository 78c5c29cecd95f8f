// Drawing the dressed play field: collecting the draw list of a three-ring stage in play (backdrop,
// ground, rings, arcs, pickups, straw, avatar, reward box) against collecting the same field with
// its stand-in discs only, and the heap allocations the looks make while they emit (there should
// be none).
#include <benchmark/benchmark.h>

#include "bench/support/AllocCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

#include "scene/PlayFieldBuilder.h"
#include "harness/HeadlessGame.h"
#include "look/PlayFieldLook.h"
#include "engine/Draw.h"
#include "stage/AutoPlayer.h"
#include "stage/Player.h"
#include "stage/PlayerButton.h"
#include "stage/StageMgr.h"


namespace {

constexpr int kStage = 23;  // three rings, arcs on each, pickups with enemies

ringsip::HeadlessOptions Options() {
  ringsip::HeadlessOptions o;
  o.quietLog = true;
  o.field.sound = false;
  return o;
}

// The stage played by the auto-player, started again whenever it ends, so every draw sees a field
// in play: the straw going out and in, rings drawn in and gliding, arcs turning.
struct Play {
  ringsip::HeadlessGame& game;
  AutoPlayer planner;
  bool held = false;
  explicit Play(ringsip::HeadlessGame& g)
      : game(g), planner(*g.field().player, *g.field().stageMgr, *g.field().enemyMgr, g.field().items) {
    game.StartStage(kStage);
  }
  void Step() {
    ringsip::PlayField& f = game.field();
    if (f.player->Status() != Player::eStatus::play) {
      game.StartStage(kStage);
      held = false;
    }
    const bool hold = planner.Decide(game.step());
    if (hold != held) f.button->OnPress(held = hold);
    game.Frame();
  }
};

void Collect(benchmark::State& state, bool dressed) {
  ringsip::HeadlessGame game(Options());
  if (!game.ok()) {
    state.SkipWithError(game.error().c_str());
    return;
  }
  if (dressed) ringsip::DressPlayField(game.scene(), game.field());
  Play play(game);
  for (int i = 0; i < 60; ++i) play.Step();
  eng::DrawList list;
  list.Reserve(4096, 16384, 256);
  eng::CollectDrawList(game.scene(), list);  // the list grows to its size once
  long allocs = 0, frames = 0;
  size_t cmds = 0;
  for (auto _ : state) {
    state.PauseTiming();
    play.Step();  // gameplay moves on between draws (not measured)
    state.ResumeTiming();
    const long before = benchsupport::HeapAllocations();
    eng::CollectDrawList(game.scene(), list);
    allocs += benchsupport::HeapAllocations() - before;
    cmds = list.cmds().size();
    ++frames;
    benchmark::DoNotOptimize(list.cmds().data());
  }
  state.counters["allocs_per_frame"] = frames ? static_cast<double>(allocs) / static_cast<double>(frames) : 0;
  state.counters["commands"] = static_cast<double>(cmds);
  if (allocs > 0) state.SkipWithError("drawing the field allocated on the heap");
}

void BM_CollectStandIns(benchmark::State& state) { Collect(state, false); }
BENCHMARK(BM_CollectStandIns);

void BM_CollectDressedField(benchmark::State& state) { Collect(state, true); }
BENCHMARK(BM_CollectDressedField);

}  // namespace

BENCHMARK_MAIN();
