// Cost of drawing a frame with the SDL back end on the offscreen driver (accelerated where the GL
// library renders offscreen, and SDL's software renderer): a
// play frame (gradient, rings with rims, enemy arcs, the straw, additive particles, the header
// and item buttons with their labels) and a text-heavy frame, each against a frame that only
// clears and presents. Also counts the heap allocations of steady frames (ours through operator
// new, SDL's through its memory functions) and the text lines rasterised per frame (0 when the
// texts do not change).
#include <benchmark/benchmark.h>

#ifdef RINGSIP_HAVE_SDL
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <new>
#include <string>

#include "engine/Draw.h"
#include "platform/sdl/SdlPlatform.h"

namespace {
// Only the frame loop's own thread counts: the offscreen driver's GL library runs worker threads
// of its own.
std::atomic<long> g_allocs{0};
std::atomic<long> g_sdlAllocs{0};
thread_local bool t_counted = false;
std::atomic<long> g_otherAllocs{0};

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
}  // namespace

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

void* operator new(std::size_t n) {
  (t_counted ? g_allocs : g_otherAllocs).fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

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
  explicit Bench(bool software) {
    ringsip::sdl::SdlOptions o;
    o.headlessVideo = true;
    o.audio = false;
    o.softwareRenderer = software;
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
  const long allocs0 = g_allocs.load(), sdl0 = g_sdlAllocs.load(), other0 = g_otherAllocs.load();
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
  const long allocs = g_allocs.load() - allocs0, sdlAllocs = g_sdlAllocs.load() - sdl0;
  const long otherAllocs = g_otherAllocs.load() - other0;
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
BENCHMARK(BM_ClearFrame)->Unit(benchmark::kMillisecond);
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
