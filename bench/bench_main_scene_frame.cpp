// One frame of steady play in the whole main scene, as the program runs it without a window: the
// conductor, the dressed play field, the HUD with a timed stage counting down, the title, fail and
// result panels (hidden), a gift box on the HUD, waiting or fading in (one stage start in three
// has one; here every start does), the pointer input, and the draw list collected as the renderer would take
// it. The auto-player holds and lets go. Reports the median frame with the ratio to an empty
// frame, and counts the heap allocations over 10,000 frames of steady play: there must be none.
// Frames in which a stage ends, and the way back to the next start, are not steady play; their
// allocations are reported on their own.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

#include "harness/DemoPilot.h"
#include "scene/MainScene.h"
#include "scene/Startup.h"
#include "core/ManagerStartups.h"
#include "core/UserInfo.h"
#include "engine/Draw.h"
#include "engine/Input.h"
#include "engine/Object.h"
#include "engine/Time.h"
#include "flow/PanelGame.h"
#include "flow/SceneMain.h"
#include "kit/UIInput.h"
#include "stage/Player.h"
#include "stage/StageInfo.h"
#include "stage/StageMgr.h"
#include "ui/RandomGiftBox.h"
#include "bench/support/Frames.h"
#include "bench/support/MainSceneSetup.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kCountedFrames = 10000;
constexpr float kStep = 1.0f / 60.0f;

struct Game {
  eng::Scene scene;
  std::optional<ringsip::MainScene> m;
  std::optional<ringsip::DemoPilot> pilot;
  eng::DrawList list;
  int level = 0;
  long starts = 0;
  long arms = 0;

  Game() {
    if (!benchsupport::PrepareMainSceneEnvironment()) std::abort();
    m.emplace(ringsip::BuildMainScene(scene));
    pilot.emplace(*m);
    scene.Frame(kStep);
    // The timed stage with the most arcs: the count-down, the arcs and the line all at work.
    level = benchsupport::BusiestStage(*m->field.stageMgr, benchsupport::Timed);
    StartAgain();
    // Warm up: every pool, list and label reaches its steady size.
    for (int i = 0; i < 3000; ++i) {
      StartIfOver();
      Step();
    }
  }

  bool Playing() const {
    return m->main->m_Stage == SceneMain::eStage::game && m->field.player->Status() == Player::eStatus::play;
  }
  // Between frames: back to the title and the same stage again (not a frame of play).
  void StartAgain() {
    pilot->Release();
    if (m->main->m_Stage != SceneMain::eStage::title) m->main->GoHome();
    UserInfo::Manager->NowStage = level;
    UserInfo::Manager->GemCount = 10;
    m->main->GoHome();  // the title over the chosen stage
    // The panels that were open shrink away first.
    for (int i = 0; i < 40; ++i) scene.Frame(kStep);
    kit::UIInput::Tap(scene, "title.play");
    ++starts;
    ArmGiftBox();
  }
  void StartIfOver() {
    if (!Playing()) StartAgain();
    // A box that came and went during a long stage waits anew (between frames).
    if (!GiftBoxOnHud()) ArmGiftBox();
  }
  // The HUD's gift box drawn anew until it waits (not a frame of play); every other time its wait
  // is cut to two seconds, so that it also fades in and stays in sight during play.
  void ArmGiftBox() {
    while (!GiftBoxOnHud()) m->giftBox->RandomStart();
    if (++arms % 2 == 0) m->giftBox->m_UpdateTime = 2;
  }
  // Waiting, or in sight and not tapped.
  bool GiftBoxOnHud() const {
    const RandomGiftBox* box = m->giftBox;
    return box->gameObject().activeInHierarchy() && !box->m_bClick;
  }
  void Step() {
    eng::Input::BeginFrame();
    pilot->Step(kStep, false);
    scene.Frame(kStep);
    eng::CollectDrawList(scene, list);
  }
};

void BM_EmptyFrame(benchmark::State& state) { benchsupport::RunEmptyFrames(state, kStep); }
BENCHMARK(BM_EmptyFrame);

void BM_MainSceneFrame(benchmark::State& state) {
  Game game;
  const double empty = benchsupport::EmptyFrameMedianUs(kStep);
  std::vector<double> times;
  times.reserve(kCountedFrames);
  long allocs = 0, endAllocs = 0, ends = 0;
  int withoutHudOrHeader = 0;  // steady frames in which the HUD or the header's pause button was hidden
  int withoutGiftBox = 0;      // steady frames that began without a gift box on the HUD
  int giftBoxInSight = 0;      // steady frames with the box faded in
  for (int steady = 0; steady < kCountedFrames;) {
    game.StartIfOver();
    // The box is on the HUD as the frame begins (it may leave in it, after its 7.5 s in sight).
    const bool box = game.GiftBoxOnHud(), boxInSight = box && game.m->giftBox->m_bShow;
    const long before = benchsupport::HeapAllocations();
    const auto a = Clock::now();
    game.Step();
    const auto b = Clock::now();
    const long made = benchsupport::HeapAllocations() - before;
    if (!game.Playing()) {
      endAllocs += made;  // the stage ended in this frame
      ++ends;
      continue;
    }
    allocs += made;
    ++steady;
    withoutGiftBox += !box;
    giftBoxInSight += boxInSight;
    if (!game.m->refs.GamePanel->gameObject().activeInHierarchy() || !game.m->headerPause->gameObject().activeInHierarchy())
      ++withoutHudOrHeader;
    times.push_back(std::chrono::duration<double, std::micro>(b - a).count());
  }
  for (auto _ : state) {
    game.StartIfOver();
    const auto a = Clock::now();
    game.Step();
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - a).count());
  }
  const double median = benchsupport::Median(times);
  state.counters["median_us"] = median;
  state.counters["empty_frame_us"] = empty;
  state.counters["ratio_to_empty"] = empty > 0 ? median / empty : 0;
  state.counters["allocs_per_frame"] = static_cast<double>(allocs) / kCountedFrames;
  state.counters["allocs_per_stage_end"] = ends ? static_cast<double>(endAllocs) / static_cast<double>(ends) : 0;
  state.counters["stage"] = game.level + 1;
  state.counters["starts"] = static_cast<double>(game.starts);
  state.counters["draw_commands"] = static_cast<double>(game.list.cmds().size());
  state.counters["frames_without_hud_or_header"] = withoutHudOrHeader;
  state.counters["frames_without_gift_box"] = withoutGiftBox;
  state.counters["frames_gift_box_in_sight"] = giftBoxInSight;
  static bool reported = false;  // the library calls this more than once
  if (!reported) {
    reported = true;
    std::printf("budget heap allocations per steady frame (HUD, header and a gift box waiting or in sight): %.4f (at most 0) "
                "%s; median frame %.1f us, %.1f x an empty frame (%.2f us)\n",
                static_cast<double>(allocs) / kCountedFrames,
                allocs == 0 && withoutHudOrHeader == 0 && withoutGiftBox == 0 ? "ok" : "OVER", median,
                empty > 0 ? median / empty : 0, empty);
    std::fflush(stdout);
  }
  if (withoutHudOrHeader > 0) state.SkipWithError("the HUD or the header was not shown in steady play");
  if (withoutGiftBox > 0) state.SkipWithError("the gift box was not on the HUD in steady play");
  if (allocs > 0) state.SkipWithError("steady play in the main scene allocated on the heap");
}
BENCHMARK(BM_MainSceneFrame)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
