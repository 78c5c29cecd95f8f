// Opening each of the meta-game's panels in the main scene as the program builds it, drawn on SDL's
// software renderer at 720 x 1280 (the offscreen driver, the CPU path as a window without a
// graphics card draws it): the store, the avatar panel, the suggestion, the album empty and with
// all hundred collectibles drawn in code, the daily reward, the rating prompt and the options over
// the title,
// and during play the gift box fading in on the HUD and tapped (its reward window) and the jackpot
// through its whole show (the title's clip, the texts, the count-up with its jewel shower). Each
// panel is opened for the first time in a fresh scene (its set-up and first texts included) with
// its grow, then held open (a second, the jackpot until its return button), then closed; every frame
// of that is timed, logic, draw list and drawing. The slowest frame of every run must stay within a frame at
// 60 Hz (16.7 ms); the line reports it with the median of a frame of the title drawn the same way,
// the floor.
#include <benchmark/benchmark.h>

#ifdef RINGSIP_HAVE_SDL
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "scene/MainScene.h"
#include "bench/support/Frames.h"
#include "bench/support/MainSceneSetup.h"
#include "engine/Draw.h"
#include "engine/Object.h"
#include "engine/Time.h"
#include "platform/sdl/SdlPlatform.h"
#include "engine/Prefs.h"
#include "kit/PictureBook.h"
#include "kit/UIInput.h"
#include "stage/CollectionMgr.h"
#include "ui/PanelAvatar.h"
#include "ui/PanelAvatarUseMsg.h"
#include "ui/PanelCollection.h"
#include "ui/PanelDaily.h"
#include "ui/PanelJackpot.h"
#include "ui/PanelRating.h"
#include "ui/RandomGiftBox.h"
#include "ui/UIOption.h"
#include "ui/UIStore.h"

namespace {

using SteadyClock = std::chrono::steady_clock;
constexpr double kBudgetMs = 1000.0 / 60.0;
constexpr float kStep = 1.0f / 60.0f;

enum Panel {
  kStore,
  kAvatar,
  kSuggestion,
  kAlbumEmpty,
  kAlbumFull,
  kDaily,
  kRating,
  kOptions,
  kGiftWindow,
  kJackpot,
  kPanels
};
const char* const kNames[kPanels] = {"store",         "avatars",       "suggestion", "album (empty)",
                                     "album (all 100)", "daily reward", "rating prompt", "options",
                                     "gift box and its window", "jackpot"};
// Frames timed after a panel is closed: it shrinks away and the screen under it comes back.
constexpr int kClosingFrames = 40;
// Frames a panel is held open after its opening: a second, the jackpot's whole show.
constexpr int HeldFrames(Panel p) { return p == kJackpot ? 6 * 60 : p == kGiftWindow ? 30 : 90; }

struct Game {
  std::unique_ptr<ringsip::sdl::SdlPlatform> platform;
  eng::Scene scene;
  std::optional<ringsip::MainScene> m;
  std::function<void(eng::DrawList&)> draw;
  bool ok = false;

  Game() {
    ringsip::sdl::SdlOptions so;
    so.headlessVideo = true;
    so.audio = false;
    so.renderer = ringsip::sdl::RendererChoice::Software;
    platform = std::make_unique<ringsip::sdl::SdlPlatform>(so);
    if (!platform->Init()) return;
    if (!benchsupport::PrepareMainSceneEnvironment()) return;
    // The pictures drawn in code, painted ahead as the window's loop paints them.
    platform->renderer().SetPicturePainter([](int id, eng::DrawList& out) {
      kit::DrawPicture(out, id - 1, eng::DrawSpace::Interface, 0, eng::Affine2{}, eng::Color::White());
    });
    platform->renderer().SetPicturesToPrepare([] { return kit::PictureCount(); });
    m.emplace(ringsip::BuildMainScene(scene));
    draw = [this](eng::DrawList& l) {
      platform->renderer().FillVerticalGradient(eng::Color::Hex(0x1B1640), eng::Color::Hex(0x3A2C6E));
      eng::CollectDrawList(scene, l);
    };
    ok = m->wired;
  }
  // One turn of the window's loop: the logic, the drawing, the present, then a little of what
  // later frames need made ahead.
  double Frame() {
    const auto a = SteadyClock::now();
    scene.Frame(kStep);
    platform->RenderFrame(draw);
    platform->Present();
    if (++frames > 1) platform->renderer().PrepareAhead(0.0015);
    return std::chrono::duration<double, std::milli>(SteadyClock::now() - a).count();
  }
  long frames = 0;
  PanelInterface* PanelOf(Panel p) const {
    const SceneRefs& r = m->refs;
    switch (p) {
      case kStore: return r.StorePanel;
      case kAvatar: return r.AvatarPanel;
      case kSuggestion: return r.AvatarUseMsgPanel;
      case kAlbumEmpty:
      case kAlbumFull: return r.CollectPanel;
      case kDaily: return r.DailyPanel;
      case kRating: return r.RatingPanel;
      case kOptions: return r.OptionPanel;
      case kGiftWindow:
      case kJackpot:
      case kPanels: break;
    }
    return nullptr;
  }
  // The gift box and the jackpot come during play, the others over the title.
  static bool InPlay(Panel p) { return p == kGiftWindow || p == kJackpot; }
  // Opens the panel as the game does; the frames of `frames` are timed.
  void Open(Panel p, std::vector<double>& frames) {
    switch (p) {
      case kDaily:
        // A new day of the first five: the panel of day 1 again each time.
        eng::Prefs::SetInt(PanelDaily::TodayKey, 0);
        eng::Prefs::SetInt(PanelDaily::DayCountKey, 0);
        m->refs.DailyPanel->Show(true);
        break;
      case kGiftWindow: {
        // A box waiting on the HUD (one stage start in three has one), then its fade-in and the tap.
        RandomGiftBox* box = m->giftBox;
        while (!box->gameObject().activeSelf()) box->RandomStart();
        box->m_UpdateTime = 0;
        for (int i = 0; i < 30; ++i) frames.push_back(Frame());
        box->OpenTouch();
        break;
      }
      case kJackpot: m->refs.JackpotPanel->Show(); break;
      default: PanelOf(p)->Show(true); break;
    }
  }
  void Close(Panel p) {
    switch (p) {
      case kGiftWindow: m->giftBox->Hide(); break;
      case kJackpot: m->refs.JackpotPanel->Hide(); break;
      default: PanelOf(p)->Hide(false); break;
    }
  }
};

// One first opening in a fresh scene on a fresh renderer: the time of each of its frames, and the
// median frame of the title before it.
std::vector<double> FirstOpening(Panel which, double* titleMs) {
  Game g;
  if (!g.ok) return {};
  // The title settles (the daily panel, if any, is closed) and gives the floor.
  for (int i = 0; i < 120; ++i) g.Frame();
  std::vector<double> title;
  for (int i = 0; i < 120; ++i) title.push_back(g.Frame());
  *titleMs = benchsupport::Median(title);
  if (which == kAlbumFull) {
    std::vector<int>& held = g.m->refs.CollectionManager->SaveResList;
    held.clear();
    for (int id = 1; id <= 100; ++id) held.push_back(id);
  }
  if (Game::InPlay(which)) {
    kit::UIInput::Tap(g.scene, "title.play");
    for (int i = 0; i < 60; ++i) g.Frame();
  }
  std::vector<double> frames;
  g.Open(which, frames);
  for (int i = 0; i < HeldFrames(which); ++i) frames.push_back(g.Frame());
  g.Close(which);
  for (int i = 0; i < kClosingFrames; ++i) frames.push_back(g.Frame());
  return frames;
}

// Each iteration is a first opening in a scene of its own. Every run is judged by its slowest frame
// (a frame missed in any run is a frame a player sees missed); the slowest of all the runs is held
// to the budget, and the median frame of all of them is reported beside it.
void BM_OpenMetaPanel(benchmark::State& state) {
  const Panel which = static_cast<Panel>(state.range(0));
  std::vector<double> all, worstOfRuns;
  double floor = 0;
  for (auto _ : state) {
    const std::vector<double> frames = FirstOpening(which, &floor);
    if (frames.empty()) {
      state.SkipWithError("the main scene cannot start on the offscreen driver");
      return;
    }
    worstOfRuns.push_back(*std::max_element(frames.begin(), frames.end()));
    all.insert(all.end(), frames.begin(), frames.end());
    state.SetIterationTime(frames.front() / 1000.0);
  }
  const double worst = *std::max_element(worstOfRuns.begin(), worstOfRuns.end());
  const double median = benchsupport::Median(all);
  state.counters["worst_ms"] = worst;
  state.counters["median_ms"] = median;
  state.counters["title_ms"] = floor;
  static std::set<int> printed;
  if (printed.insert(which).second) {
    std::string runs;
    for (double w : worstOfRuns) runs += (runs.empty() ? "" : ", ") + std::to_string(w).substr(0, 5);
    std::printf("budget opening the %s, software render at 720 x 1280: slowest frame %.2f ms (at most %.1f) %s; "
                "slowest of each run %s ms; median %.2f ms, %.1f x the title's frame (%.2f ms)\n",
                kNames[which], worst, kBudgetMs, worst <= kBudgetMs ? "ok" : "OVER", runs.c_str(), median,
                floor > 0 ? median / floor : 0.0, floor);
  }
  std::fflush(stdout);
  if (worst > kBudgetMs) state.SkipWithError("a frame of the opening took longer than a frame at 60 Hz");
}

BENCHMARK(BM_OpenMetaPanel)->DenseRange(0, kPanels - 1)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
#endif

BENCHMARK_MAIN();
