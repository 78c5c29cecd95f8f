// Cost of drawing a frame with the SDL back end on the offscreen driver (accelerated where the GL
// library renders offscreen, and SDL's software renderer): a
// play frame (gradient, rings with rims, enemy arcs, the straw, additive particles, the header
// and item buttons with their labels) and a text-heavy frame, each against a frame that only
// clears and presents. Also counts the heap allocations of steady frames (ours through operator
// new, SDL's through its memory functions) and the text lines rasterised per frame (0 when the
// texts do not change).
//
// BM_SteadyPlaySoftware is the whole frame of steady play on SDL's software renderer at 720 x 1280:
// the game's logic on the dressed play field (the busiest three-ring stage, played by the
// auto-player), collecting the draw list, drawing it on the CPU, the upload and the present. It
// reports the median frame against the 4 ms budget and against the floor of a software frame: the
// bare program (bench/support/BareWindow.cpp, `bare_window --frame N`, run right after the game's
// frames) doing a real clear of 720 x 1280, one text copy and a present on the same renderer; the CPU drawing shares its bands with helper threads (shipped set-up, /-1/0) or
// draws on one core (/0/0, reported only); /-1/1088 is a 612 x 1088 window, which the CPU draws at
// its own size (reported only).
#include <benchmark/benchmark.h>

#ifdef RINGSIP_HAVE_SDL
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <new>
#include <set>
#include <thread>
#include <string>
#include <utility>

#include <vector>

#include "scene/PlayFieldBuilder.h"
#include "harness/HeadlessGame.h"
#include "bench/support/AllocCounter.h"
#include "look/PlayFieldLook.h"
#include "engine/Draw.h"
#include "platform/sdl/SdlPlatform.h"
#include "platform/soft/SoftRaster.h"
#include "stage/AutoPlayer.h"
#include "stage/Player.h"
#include "stage/PlayerButton.h"
#include "stage/StageInfo.h"
#include "stage/StageMgr.h"
#include "bench/support/Frames.h"
#include "bench/support/Process.h"

namespace {
// The frame loop's own thread and SDL's blocks are counted apart: the offscreen driver's GL
// library runs worker threads of its own.
std::atomic<long> g_sdlAllocs{0};
thread_local bool t_counted = false;

void* SdlMalloc(size_t n) {
  if (t_counted) g_sdlAllocs.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(n);
}
void* SdlCalloc(size_t n, size_t s) {
  if (t_counted) g_sdlAllocs.fetch_add(1, std::memory_order_relaxed);
  return std::calloc(n, s);
}
void* SdlRealloc(void* p, size_t n) {
  if (t_counted) g_sdlAllocs.fetch_add(1, std::memory_order_relaxed);
  return std::realloc(p, n);
}
void SdlFree(void* p) { std::free(p); }

// Heap blocks of the frame loop's thread, and of every other thread.
long Allocs() { return benchsupport::ThreadHeapAllocations(); }
long OtherAllocs() { return benchsupport::HeapAllocations() - benchsupport::ThreadHeapAllocations(); }
}  // namespace

namespace {

using eng::Color;
using eng::DrawList;
using eng::DrawSpace;
using eng::Vec2;

constexpr DrawSpace UI = DrawSpace::Interface;
const char* const kLetters[] = {"J", "A", "C", "K", "P", "O", "T"};

// What a frame of play shows; `t` moves the arcs and particles a little every frame.
void PlayFrame(DrawList& l, float t) {
  for (int i = 0; i < 6; ++i) {
    Color c = Color::Hex(i % 2 ? 0x3DDCFF : 0xFF8A3D, i == 0 ? 1.0f : 0.6f);
    l.Sector(UI, 0, {360, 600}, 236.0f + 36 * i, 264.0f + 36 * i, 0, 360, c, Lerp(c, Color::White(), 0.4f));
  }
  for (int i = 0; i < 12; ++i)
    l.Sector(UI, 1, {360, 600}, 236.0f + 36 * (i % 6), 264.0f + 36 * (i % 6), t * 40 + i * 67.0f, 35,
             Color::Hex(0x20202A), Color::Hex(0xFF3B5C));
  const Vec2 straw[] = {{360, 600}, {360, 520}, {361, 440}, {360, 350}};
  l.Polyline(UI, 2, straw, 4, 16, Color{1, 1, 1, 0.85f});
  for (int i = 0; i < 40; ++i) {
    float a = i * 0.157f + t;
    l.Circle(UI, 3, {360 + std::cos(a) * (80 + i * 3.0f), 350 + std::sin(a) * 60}, 6, Color{1, 0.6f, 0.2f, 0.7f},
             Color::Clear(), 0, eng::BlendMode::Additive);
  }
  // Header: two pill counters, seven letter badges, two buttons.
  l.RoundRect(UI, 10, {110, 56}, {160, 56}, 28, Color{1, 1, 1, 0.96f}, Color::Hex(0xFFD23F), 3);
  l.Text(UI, 11, {120, 56}, "12,345", 32, Color::Hex(0x3A2400));
  l.RoundRect(UI, 10, {110, 120}, {160, 56}, 28, Color{1, 1, 1, 0.96f}, Color::Hex(0x3DDCFF), 3);
  l.Text(UI, 11, {120, 120}, "87", 32, Color::Hex(0x3A2400));
  for (int i = 0; i < 7; ++i) {
    l.Circle(UI, 10, {250.0f + i * 40, 56}, 18, Color::Hex(0xFFD23F), Color::Hex(0xB8860B), 2);
    l.Text(UI, 11, {250.0f + i * 40, 56}, kLetters[i], 20, Color::Hex(0x3A2400));
  }
  for (int i = 0; i < 2; ++i) l.Circle(UI, 10, {600.0f + i * 72, 56}, 28, Color::Hex(0x6C63FF));
  l.Text(UI, 11, {360, 170}, "STAGE 12", 44, Color::White());
  l.Text(UI, 11, {360, 220}, "0:42", 32, Color{1, 0, 0.5215f, 1});
  // Item buttons with count badges.
  for (int i = 0; i < 4; ++i) {
    Vec2 c{120.0f + i * 160, 1180};
    l.Circle(UI, 10, c, 48, Color{1, 1, 1, 0.96f}, Color::Hex(0x6C63FF), 4);
    l.Circle(UI, 11, c + Vec2{34, -34}, 16, Color::Hex(0xFF3B5C));
    l.Text(UI, 12, c + Vec2{34, -34}, "3", 20, Color::White());
  }
}

void TextFrame(DrawList& l, float) {
  static const char* const rows[] = {"Daily reward", "Day 1", "Day 2", "Day 3", "Day 4", "Day 5", "Collect",
                                     "매일 보상", "毎日の報酬", "每日奖励", "+50 gems", "x2 with a video"};
  for (int i = 0; i < 30; ++i)
    l.Text(UI, 0, {360, 60.0f + i * 40}, rows[i % 12], i % 3 == 0 ? 32.0f : 24.0f, Color::White(), i % 3 - 1);
}

struct Bench {
  explicit Bench(bool software, int windowH = 0) {
    ringsip::sdl::SdlOptions o;
    o.headlessVideo = true;
    o.audio = false;
    o.windowH = windowH;
    o.windowW = windowH ? windowH * ringsip::sdl::kVirtualW / ringsip::sdl::kVirtualH : 0;
    o.renderer = software ? ringsip::sdl::RendererChoice::Software : ringsip::sdl::RendererChoice::Accelerated;
    platform = std::make_unique<ringsip::sdl::SdlPlatform>(o);
    ok = platform->Init();
    // Made once: a std::function built every frame would count as the frame's allocation.
    draw = [this](DrawList& l) {
      if (!scene_) return;
      platform->renderer().FillVerticalGradient(Color::Hex(0x1B1640), Color::Hex(0x3A2C6E));
      scene_(l, t_);
    };
  }
  void Frame(void (*scene)(DrawList&, float), float t) {
    scene_ = scene;
    t_ = t;
    platform->RenderFrame(draw);
    platform->Present();
  }
  // Mean time of a frame that only clears and presents: the cheapest loop there is.
  double ClearFrameNs(int n) {
    for (int i = 0; i < 30; ++i) Frame(nullptr, 0);  // let queued frames drain first
    auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < n; ++i) Frame(nullptr, 0);
    return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count() / n;
  }
  std::unique_ptr<ringsip::sdl::SdlPlatform> platform;
  std::function<void(DrawList&)> draw;
  void (*scene_)(DrawList&, float) = nullptr;
  float t_ = 0;
  bool ok = false;
};

void RunScene(benchmark::State& state, void (*scene)(DrawList&, float), bool software = false) {
  Bench b(software);
  if (!b.ok) {
    state.SkipWithError("SDL cannot start with the offscreen driver");
    return;
  }
  for (int i = 0; i < 30; ++i) b.Frame(scene, i / 60.0f);  // warm caches and buffers
  const double clearNs = b.ClearFrameNs(software ? 20 : 120);
  const long allocs0 = Allocs(), sdl0 = g_sdlAllocs.load(), other0 = OtherAllocs();
  const int renders0 = b.platform->text().renders();
  b.platform->renderer().ResetStats();
  long frames = 0;
  auto t0 = std::chrono::steady_clock::now();
  for (auto _ : state) {
    b.Frame(scene, (30 + frames) / 60.0f);
    ++frames;
  }
  const double frameNs =
      std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count() / std::max(1L, frames);
  const double n = static_cast<double>(std::max(1L, frames));
  // Read before the counters below, which allocate themselves.
  const long allocs = Allocs() - allocs0, sdlAllocs = g_sdlAllocs.load() - sdl0;
  const long otherAllocs = OtherAllocs() - other0;
  state.counters["allocs_per_frame"] = static_cast<double>(allocs) / n;
  state.counters["sdl_allocs_per_frame"] = static_cast<double>(sdlAllocs) / n;
  state.counters["other_thread_allocs_per_frame"] = static_cast<double>(otherAllocs) / n;
  state.counters["text_renders_per_frame"] = (b.platform->text().renders() - renders0) / n;
  state.counters["x_clear_frame"] = clearNs > 0 ? frameNs / clearNs : 0;
  state.counters["vertices"] = b.platform->renderer().stats().vertices / n;
  state.counters["software"] = b.platform->software() ? 1 : 0;
  if (allocs > 0) state.SkipWithError("steady frames allocated on the heap");
}

void BM_ClearFrame(benchmark::State& state) { RunScene(state, nullptr); }
void BM_PlayFrame(benchmark::State& state) { RunScene(state, PlayFrame); }
void BM_TextFrame(benchmark::State& state) { RunScene(state, TextFrame); }
// SDL's software renderer, the fallback without a GL library: it blends each triangle through a
// surface of its own, so it is far slower.
void BM_PlayFrameSoftware(benchmark::State& state) { RunScene(state, PlayFrame, true); }
void BM_ClearFrameSoftware(benchmark::State& state) { RunScene(state, nullptr, true); }

// ---------------- steady play on the software renderer ----------------

using SteadyClock = std::chrono::steady_clock;
constexpr double kBudgetMs = 4.0;
constexpr int kTimedFrames = 600;

ringsip::HeadlessOptions FieldOptions() {
  ringsip::HeadlessOptions o;
  o.quietLog = true;
  o.seed = 42;
  o.field.sound = false;
  return o;
}

// The dressed play field played by the auto-player; a finished stage starts again.
struct FieldPlay {
  ringsip::HeadlessGame game{FieldOptions()};
  ringsip::PlayField& f = game.field();
  AutoPlayer planner{*f.player, *f.stageMgr, *f.enemyMgr, f.items};
  int level = 0;
  bool held = false;
  FieldPlay() {
    if (!game.ok()) return;
    ringsip::DressPlayField(game.scene(), f);
    level = benchsupport::BusiestStage(*f.stageMgr);
    game.StartStage(level);
  }
  // Between frames, not timed: the next stage when one ended, and the input of the coming frame.
  void Prepare() {
    if (f.player->Status() != Player::eStatus::play) {
      game.StartStage(level);
      held = false;
    }
    const bool hold = planner.Decide(game.step());
    if (hold != held) f.button->OnPress(held = hold);
  }
};

// range(0): the drawing's helper threads, -1 for the default.
void BM_SteadyPlaySoftware(benchmark::State& state) {
  const int windowH = static_cast<int>(state.range(1));  // 0: the virtual 720 x 1280
  Bench b(true, windowH);
  if (!b.ok) {
    state.SkipWithError("SDL cannot start with the offscreen driver");
    return;
  }
  const bool shipped = state.range(0) < 0;
  if (!shipped) b.platform->renderer().SetSoftwareWorkers(static_cast<int>(state.range(0)));
  FieldPlay play;
  if (!play.game.ok()) {
    state.SkipWithError(play.game.error().c_str());
    return;
  }
  ringsip::sdl::SdlPlatform& platform = *b.platform;
  size_t commands = 0;
  const std::function<void(DrawList&)> draw = [&](DrawList& l) {
    platform.renderer().FillVerticalGradient(Color::Hex(0x1B1640), Color::Hex(0x3A2C6E));
    eng::CollectDrawList(play.game.scene(), l);
    commands = l.cmds().size();
  };
  // The game's logic and the drawing, with the heap blocks each takes.
  long logicAllocs = 0, drawAllocs = 0, sdlAllocs = 0, otherAllocs = 0;
  auto frame = [&] {
    const long a0 = Allocs();
    play.game.Frame();
    const long a1 = Allocs(), s1 = g_sdlAllocs.load(), o1 = OtherAllocs();
    platform.RenderFrame(draw);
    platform.Present();
    logicAllocs += a1 - a0;
    drawAllocs += Allocs() - a1;
    sdlAllocs += g_sdlAllocs.load() - s1;
    otherAllocs += OtherAllocs() - o1;
  };
  for (int i = 0; i < 3000; ++i) {  // every pool, list and text reaches its steady size
    play.Prepare();
    frame();
  }
  logicAllocs = drawAllocs = sdlAllocs = otherAllocs = 0;
  std::vector<double> clear(kTimedFrames), times;
  times.reserve(kTimedFrames);
  for (double& t : clear) {
    const auto a = SteadyClock::now();
    b.Frame(nullptr, 0);
    t = std::chrono::duration<double, std::milli>(SteadyClock::now() - a).count();
  }
  const double clearMs = benchsupport::Median(clear);

  // Frames of steady play only: the frame in which a stage ends (its log line and analytics
  // event) and the start of the next are not.
  long ends = 0;
  platform.renderer().ResetStats();
  while (static_cast<int>(times.size()) < kTimedFrames) {
    play.Prepare();
    const long l0 = logicAllocs, d0 = drawAllocs, s0 = sdlAllocs, o0 = otherAllocs;
    const auto a = SteadyClock::now();
    frame();
    const double ms = std::chrono::duration<double, std::milli>(SteadyClock::now() - a).count();
    if (play.f.player->Status() != Player::eStatus::play) {
      logicAllocs = l0;
      drawAllocs = d0;
      sdlAllocs = s0;
      otherAllocs = o0;
      ++ends;
      continue;
    }
    times.push_back(ms);
  }
  const double shapes = platform.renderer().stats().shapes / static_cast<double>(kTimedFrames + ends);
  for (auto _ : state) {
    play.Prepare();
    const auto a = SteadyClock::now();
    frame();
    state.SetIterationTime(std::chrono::duration<double>(SteadyClock::now() - a).count());
  }
  const double median = benchsupport::Median(times);
  // The floor: the bare program's frames, on the same machine right after these.
  double floorMs = 0;
  {
    const std::string log = "/tmp/bench_sdl_render_floor_" + std::to_string(::getpid()) + ".log";
    benchsupport::Child bare;
    if (bare.Start({RINGSIP_BARE_WINDOW, "--frame", std::to_string(kTimedFrames)}, {}, log)) {
      while (bare.running()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
      const std::string text = benchsupport::ReadFile(log);
      const size_t at = text.find("bare frame: ");
      if (at != std::string::npos) floorMs = std::atof(text.c_str() + at + 12);
    }
    std::remove(log.c_str());
  }
  state.counters["floor_ms"] = floorMs;
  state.counters["median_ms"] = median;
  state.counters["budget_ms"] = kBudgetMs;
  state.counters["clear_frame_ms"] = clearMs;
  state.counters["x_clear_frame"] = clearMs > 0 ? median / clearMs : 0;
  state.counters["fps"] = median > 0 ? 1000.0 / median : 0;
  state.counters["commands"] = static_cast<double>(commands);
  state.counters["shapes"] = shapes;
  state.counters["logic_allocs_per_frame"] = static_cast<double>(logicAllocs) / kTimedFrames;
  state.counters["draw_allocs_per_frame"] = static_cast<double>(drawAllocs) / kTimedFrames;
  state.counters["sdl_allocs_per_frame"] = static_cast<double>(sdlAllocs) / kTimedFrames;
  state.counters["other_thread_allocs_per_frame"] = static_cast<double>(otherAllocs) / kTimedFrames;
  state.counters["software"] = platform.renderer().softwarePath() ? 1 : 0;
  state.counters["stage_ends"] = static_cast<double>(ends);
  state.counters["workers"] = platform.renderer().raster() ? platform.renderer().raster()->workers() : 0;
  static std::string error;  // SkipWithError keeps the pointer
  error.clear();
  if (!platform.renderer().softwarePath())
    error = "the software renderer did not take the CPU path";
  else if (drawAllocs > 0 || sdlAllocs > 0 || otherAllocs > 0)
    error = "drawing steady frames allocated on the heap: " + std::to_string(drawAllocs) + " ours, " +
            std::to_string(sdlAllocs) + " SDL's, " + std::to_string(otherAllocs) + " on other threads, over " +
            std::to_string(kTimedFrames) + " frames";
  else if (shipped && !windowH && median >= kBudgetMs)
    error = "the median frame of steady play took " + std::to_string(median) + " ms, over the 4 ms budget";
  const int workers = platform.renderer().raster() ? platform.renderer().raster()->workers() : 0;
  // The library may call this more than once while it sizes the run: one line for each set-up.
  static std::set<std::pair<bool, int>> printed;
  if (windowH && printed.insert({shipped, windowH}).second)
    std::printf("steady play frame in a %d x %d window, drawn at its size (%s): median %.2f ms (reported only)\n",
                windowH * ringsip::sdl::kVirtualW / ringsip::sdl::kVirtualH, windowH,
                shipped ? "as shipped" : "one core", median);
  else if (!windowH && printed.insert({shipped, 0}).second)
    std::printf("budget steady play frame, logic + draw list + software render at 720 x 1280 (%s): median %.2f ms "
              "(at most %.0f) %s; floor %.3f ms (a bare program's real clear of 720 x 1280, one text copy and a "
              "present on the same renderer), ratio %.1f; the game's own frame with nothing to draw %.3f ms\n",
              shipped ? (std::to_string(workers) + " helper threads, as shipped").c_str() : "one core, reported only",
              median, kBudgetMs, median < kBudgetMs ? "ok" : "OVER", floorMs, floorMs > 0 ? median / floorMs : 0.0,
              clearMs);
  std::fflush(stdout);
  if (!error.empty()) state.SkipWithError(error.c_str());
}

BENCHMARK(BM_ClearFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClearFrameSoftware)->Unit(benchmark::kMillisecond);
// The shipped set-up (helper threads), then one core alone (reported, not held to the budget).
// Then a window of 1088 rows (a 1280-row display), drawn at its own size (reported only).
BENCHMARK(BM_SteadyPlaySoftware)
    ->Args({-1, 0})
    ->Args({0, 0})
    ->Args({-1, 1088})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlayFrameSoftware)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlayFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextFrame)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  t_counted = true;
  // Before SDL allocates anything, so that every block it takes is counted.
  SDL_SetMemoryFunctions(SdlMalloc, SdlCalloc, SdlRealloc, SdlFree);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

#else
void BM_NoSdl(benchmark::State& state) { state.SkipWithError("built without SDL"); }
BENCHMARK(BM_NoSdl);
BENCHMARK_MAIN();
#endif
