// Heap allocations in every frame of play, the events included, as the window's loop runs them:
// the demo's pilot, the scene's frame and the drawing on SDL's software renderer at 720 x 1280 (the
// offscreen driver), with the profile saved to a real preference file. The pilot plays stage after
// stage from a fresh profile; a gift box waiting on the HUD has its wait cut to two seconds, and the
// benchmark taps it once it is in sight. Each frame of
// play is put under the event it holds (a gem, a coin and the five frames after it, an item used, the
// gift box coming into sight, tapped or leaving, the first second of a stage, the clear or the fail, else steady play) and its heap
// blocks are counted there. Any block in a frame of play is OVER. The frame that starts a stage
// builds what the stage keeps (its objects), so it is reported on its own line, beside a second
// start of the same stage.
//
// RINGSIP_BENCH_ALLOC_TRAP=1 calls AllocationInPlay() for every block of a frame of play (=start:
// of the frames out of play, the stage starts among them, after the first ten seconds): a
// breakpoint there (gdb) shows where each one comes from.
#include <benchmark/benchmark.h>

#ifdef RINGSIP_HAVE_SDL
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <numeric>
#include <optional>
#include <string>
#include <string_view>

#include "bench/support/AllocCounter.h"
#include "core/ManagerStartups.h"
#include "core/UserInfo.h"
#include "engine/Clock.h"
#include "engine/Draw.h"
#include "engine/Input.h"
#include "engine/Object.h"
#include "engine/Time.h"
#include "flow/SceneMain.h"
#include "harness/DemoPilot.h"
#include "kit/PictureBook.h"
#include "kit/UIInput.h"
#include "platform/sdl/SdlPlatform.h"
#include "scene/MainScene.h"
#include "scene/Startup.h"
#include "stage/Player.h"
#include "ui/RandomGiftBox.h"

// Where a breakpoint goes to see the blocks of a frame of play.
extern "C" __attribute__((noinline)) void AllocationInPlay(std::size_t n) {
  asm volatile("" : : "r"(n) : "memory");
}

namespace {

constexpr float kStep = 1.0f / 60.0f;
constexpr double kPlaySeconds = 600;  // of game time, from a fresh profile
constexpr int kFirstSecond = 60;      // frames
constexpr int kAfterCoin = 5;         // frames after a coin's own

enum Kind { kGem, kCoin, kAfterCoinKind, kItem, kGiftBox, kFirstSecondKind, kClear, kFail, kSteady, kKinds };
const char* const kKindNames[kKinds] = {"gem pickup",        "coin pickup", "the 5 frames after a coin",
                                        "item pickup or use", "gift box in sight, tapped or gone",    "first second of a stage",
                                        "stage clear",       "stage fail",  "steady play"};

bool g_trap = false;
void Trap(std::size_t n) { AllocationInPlay(n); }

std::string MakeTempDir() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "ringsip_bench_events_XXXXXX").string();
  if (!mkdtemp(tmpl.data())) return {};
  return tmpl;
}

struct Game {
  std::string dir;
  std::unique_ptr<ringsip::sdl::SdlPlatform> platform;
  std::optional<eng::Scene> scene;
  std::optional<ringsip::MainScene> m;
  std::optional<ringsip::DemoPilot> pilot;
  std::function<void(eng::DrawList&)> draw;
  std::string error;
  long frames = 0;

  Game() {
    dir = MakeTempDir();
    ringsip::sdl::SdlOptions so;
    so.headlessVideo = true;
    so.audio = false;
    so.renderer = ringsip::sdl::RendererChoice::Software;
    platform = std::make_unique<ringsip::sdl::SdlPlatform>(so);
    if (dir.empty() || !platform->Init()) {
      error = "the offscreen driver or a temporary folder is not available";
      return;
    }
    ringsip::LaunchOptions o;
    o.assets = RINGSIP_SOURCE_ASSETS;
    o.prefsPath = dir + "/prefs.db";
    o.seed = 42;
    o.clock = eng::DateTime{2024, 6, 1, 12, 0, 0};
    o.logToStderr = false;
    o.logToFile = false;
    if (!ringsip::PrepareEnvironment(o, nullptr, &error)) return;
    RegisterManagerStartups();
    eng::Time::Reset();
    // The pictures drawn in code, painted ahead as the window's loop paints them.
    platform->renderer().SetPicturePainter([](int id, eng::DrawList& out) {
      kit::DrawPicture(out, id - 1, eng::DrawSpace::Interface, 0, eng::Affine2{}, eng::Color::White());
    });
    platform->renderer().SetPicturesToPrepare([] { return kit::PictureCount(); });
    scene.emplace();
    m.emplace(ringsip::BuildMainScene(*scene));
    if (!m->wired) {
      error = "the main scene is not wired";
      return;
    }
    pilot.emplace(*m);
    draw = [this](eng::DrawList& l) {
      platform->renderer().FillVerticalGradient(eng::Color::Hex(0x1B1640), eng::Color::Hex(0x3A2C6E));
      eng::CollectDrawList(*scene, l);
    };
  }
  ~Game() {
    pilot.reset();
    m.reset();
    scene.reset();
    if (!dir.empty()) std::filesystem::remove_all(dir);
  }
  bool Playing() const {
    return m->main->m_Stage == SceneMain::eStage::game && m->field.player->Status() == Player::eStatus::play;
  }
  // One turn of the window's loop: the clock, the pilot (and a player's tap on a gift box in
  // sight), the logic, the drawing.
  // `useItem`: the player taps the HUD's button of that item kind (-1: none). True when the gift
  // box was tapped.
  bool Frame(int useItem = -1) {
    if (auto clock = ringsip::ManualClockInUse()) clock->Advance(kStep);
    eng::Input::BeginFrame();
    pilot->Step(kStep, true);
    RandomGiftBox* box = m->giftBox;
    const bool tap = box->gameObject().activeInHierarchy() && box->m_bShow && !box->m_bClick && Playing();
    if (tap) box->OpenTouch();
    if (useItem >= 0) kit::UIInput::Tap(*scene, "hud.item" + std::to_string(useItem));
    scene->Frame(kStep);
    platform->RenderFrame(draw);
    platform->Present();
    if (++frames > 1) platform->renderer().PrepareAhead(0.0015);
    return tap;
  }
};

struct Tally {
  std::array<long, kKinds> frames{}, blocks{};
  long startFrames = 0, startBlocks = 0, startMost = 0, startLeast = -1;
};

void BM_PlayEventAllocations(benchmark::State& state) {
  const char* trap = std::getenv("RINGSIP_BENCH_ALLOC_TRAP");
  g_trap = trap != nullptr;
  // "start": the blocks of the frames that start a stage instead (and of the frames before them).
  const bool trapStarts = trap && std::string_view(trap) == "start";
  Tally t;
  for (auto _ : state) {
    Game g;
    if (!g.error.empty()) {
      state.SkipWithError(g.error.c_str());
      return;
    }
    UserInfo& u = *UserInfo::Manager;
    // Items to use: one of each kind now and then (between frames).
    for (int i = 0; i < UserInfo::ItemMax; ++i) u.CreditItem(i, 2, SaveMode::Now);
    int inPlay = 0, coinTail = 0;
    long starts = 0;
    const int total = static_cast<int>(kPlaySeconds / kStep);
    for (int f = 0; f < total; ++f) {
      const bool wasPlaying = g.Playing();
      const int gems = u.GemCount, coins = u.CashCount;
      const int items = std::accumulate(u.ItemArray.begin(), u.ItemArray.end(), 0);
      RandomGiftBox* box = g.m->giftBox;
      const bool boxShown = box->gameObject().activeInHierarchy() && box->m_bShow;
      // Every other stage, the player uses an item in its third second.
      const int useItem = wasPlaying && inPlay == 150 && starts % 2 == 0 ? static_cast<int>((starts / 2) % UserInfo::ItemMax) : -1;
      if (useItem >= 0 && u.ItemArray[static_cast<size_t>(useItem)] == 0) u.CreditItem(useItem, 2, SaveMode::Now);
      if (g_trap && wasPlaying != trapStarts && f > 600) benchsupport::SetAllocationHook(Trap);
      const long before = benchsupport::HeapAllocations();
      const bool tapped = g.Frame(useItem);
      const long made = benchsupport::HeapAllocations() - before;
      benchsupport::SetAllocationHook(nullptr);
      const bool playing = g.Playing();
      if (!wasPlaying) {
        if (playing) {
          // The frame that starts a stage.
          ++t.startFrames;
          ++starts;
          t.startBlocks += made;
          t.startMost = std::max(t.startMost, made);
          t.startLeast = t.startLeast < 0 ? made : std::min(t.startLeast, made);
          inPlay = 0;
          coinTail = 0;
          // A box waiting on the HUD (one start in three) comes into sight within two seconds,
          // so that short stages see it too (between frames).
          if (box->gameObject().activeInHierarchy() && !box->m_bShow) box->m_UpdateTime = std::min(box->m_UpdateTime, 2.0f);
        }
        continue;
      }
      ++inPlay;
      Kind k = kSteady;
      const int itemsNow = std::accumulate(u.ItemArray.begin(), u.ItemArray.end(), 0);
      if (u.CashCount != coins) {
        k = kCoin;
        coinTail = kAfterCoin;
      } else if (u.GemCount > gems && playing) {
        k = kGem;
      } else if (itemsNow != items) {
        k = kItem;
      } else if (tapped || boxShown != (box->gameObject().activeInHierarchy() && box->m_bShow)) {
        k = kGiftBox;
      } else if (!playing) {
        k = g.m->field.player->Status() == Player::eStatus::clear ? kClear : kFail;
      } else if (coinTail > 0) {
        k = kAfterCoinKind;
      } else if (inPlay <= kFirstSecond) {
        k = kFirstSecondKind;
      }
      if (k != kCoin && coinTail > 0) --coinTail;
      if (!playing && k != kClear && k != kFail) k = g.m->field.player->Status() == Player::eStatus::clear ? kClear : kFail;
      ++t.frames[k];
      t.blocks[k] += made;
    }
  }
  long blocks = 0, frames = 0;
  for (int k = 0; k < kKinds; ++k) {
    blocks += t.blocks[k];
    frames += t.frames[k];
    state.counters[std::string("blocks ") + kKindNames[k]] = static_cast<double>(t.blocks[k]);
  }
  std::printf("heap blocks per kind of frame of play (%ld frames, %.0f s of the demo from a fresh profile):\n", frames,
              kPlaySeconds);
  for (int k = 0; k < kKinds; ++k)
    std::printf("  %-34s %6ld frames %7ld blocks\n", kKindNames[k], t.frames[k], t.blocks[k]);
  std::printf("  %-34s %6ld frames %7ld blocks (%ld to %ld each: the objects the stage keeps)\n", "stage start",
              t.startFrames, t.startBlocks, std::max(t.startLeast, 0L), t.startMost);
  std::printf("budget heap allocations in frames of play, events included: %ld in %ld frames (at most 0) %s\n", blocks,
              frames, blocks == 0 ? "ok" : "OVER");
  std::fflush(stdout);
  for (Kind k : {kGem, kCoin, kItem, kGiftBox, kClear})
    if (t.frames[k] == 0) state.SkipWithError((std::string("the demo had no frame of ") + kKindNames[k]).c_str());
  if (blocks > 0) state.SkipWithError("a frame of play allocated on the heap");
}
BENCHMARK(BM_PlayEventAllocations)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
#endif

BENCHMARK_MAIN();
