// Panel openings in a real window: the main scene in SDL's window loop (RunLoop, the software
// renderer, paced to 60 frames a second) on a virtual X server (Xvfb, started here; skipped, saying
// why, without it). After the title has settled, each panel is opened for the first time of the
// run, held a second and closed: the store, the avatars, the suggestion, the album, the daily
// reward, the rating prompt and the options. The time between two frames' drawings is taken all
// along; the line gives, per panel, the longest of them while it opened, stayed and closed, beside
// the longest while the title stood still before (the floor). A frame that overran its 16.7 ms
// shows as a gap of more than 1.25 display intervals (there is no vertical sync to round it up to
// two): there must be none.
#include <benchmark/benchmark.h>

#ifdef RINGSIP_HAVE_SDL
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bench/support/MainSceneSetup.h"
#include "bench/support/Process.h"
#include "engine/Draw.h"
#include "engine/Object.h"
#include "engine/Prefs.h"
#include "kit/PictureBook.h"
#include "platform/sdl/SdlPlatform.h"
#include "scene/MainScene.h"
#include "ui/PanelAvatar.h"
#include "ui/PanelAvatarUseMsg.h"
#include "ui/PanelCollection.h"
#include "ui/PanelDaily.h"
#include "ui/PanelRating.h"
#include "ui/UIOption.h"
#include "ui/UIStore.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kIntervalMs = 1000.0 / 60.0;
constexpr double kMissMs = kIntervalMs * 1.25;

bool Exists(const std::string& p) {
  struct stat st {};
  return ::stat(p.c_str(), &st) == 0;
}

// An X server of its own, ended when it goes.
struct VirtualDisplay {
  benchsupport::Child server;
  std::string name;
  ~VirtualDisplay() { server.Stop(SIGTERM); }
  bool Start() {
    for (int n = 120; n < 140; ++n) {
      const std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
      if (Exists(socket) || Exists("/tmp/.X" + std::to_string(n) + "-lock")) continue;
      const std::string display = ":" + std::to_string(n);
      if (!server.Start({"/usr/bin/env", "Xvfb", display, "-screen", "0", "1280x1024x24", "-nolisten", "tcp"}, {}, ""))
        return false;
      for (int i = 0; i < 100 && !Exists(socket) && server.running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
      if (Exists(socket) && server.running()) {
        name = display;
        return true;
      }
      server.Stop(SIGKILL);
    }
    return false;
  }
};

enum Panel { kStore, kAvatar, kSuggestion, kAlbum, kDaily, kRating, kOptions, kPanels };
const char* const kNames[kPanels] = {"store", "avatars", "suggestion", "album", "daily reward", "rating prompt",
                                     "options"};
constexpr int kSettle = 180;  // steps of the title before the floor is taken
constexpr int kFloor = 180;   // steps of the still title: the floor
constexpr int kHeld = 60;     // steps a panel stays open
constexpr int kClosing = 40;  // steps after it is closed

PanelInterface* PanelOf(const SceneRefs& r, Panel p) {
  switch (p) {
    case kStore: return r.StorePanel;
    case kAvatar: return r.AvatarPanel;
    case kSuggestion: return r.AvatarUseMsgPanel;
    case kAlbum: return r.CollectPanel;
    case kDaily: return r.DailyPanel;
    case kRating: return r.RatingPanel;
    case kOptions: return r.OptionPanel;
    case kPanels: break;
  }
  return nullptr;
}

void BM_PanelsInAWindow(benchmark::State& state) {
  VirtualDisplay xvfb;
  if (!xvfb.Start()) {
    std::printf("budget panel openings in a window at 60 Hz: skipped (Xvfb cannot be started)\n");
    state.SkipWithError("no Xvfb");
    return;
  }
  ::setenv("DISPLAY", xvfb.name.c_str(), 1);
  double floorMs = 0;
  std::vector<double> worst(kPanels, 0);
  int frames = 0;
  for (auto _ : state) {
    ringsip::sdl::SdlOptions so;
    so.headlessVideo = false;
    so.audio = false;
    so.pauseWhenAway = false;
    so.renderer = ringsip::sdl::RendererChoice::Software;
    ringsip::sdl::SdlPlatform platform(so);
    if (!platform.Init() || !benchsupport::PrepareMainSceneEnvironment()) {
      state.SkipWithError("the window or the game cannot start");
      return;
    }
    platform.renderer().SetPicturePainter([](int id, eng::DrawList& out) {
      kit::DrawPicture(out, id - 1, eng::DrawSpace::Interface, 0, eng::Affine2{}, eng::Color::White());
    });
    platform.renderer().SetPicturesToPrepare([] { return kit::PictureCount(); });
    eng::Scene scene;
    std::optional<ringsip::MainScene> m;
    m.emplace(ringsip::BuildMainScene(scene));
    // What is being measured now: -2 the title settling, -1 the still title, then each panel;
    // kPanels: done.
    int phase = -2, step = 0;
    Clock::time_point last{};
    bool haveLast = false;
    platform.RunLoop(
        [&](float dt) {
          scene.Frame(dt);
          ++step;
          if (phase < 0) {
            if (step == (phase == -2 ? kSettle : kFloor)) {
              ++phase;
              step = 0;
            }
          } else if (phase < kPanels) {
            PanelInterface* p = PanelOf(m->refs, static_cast<Panel>(phase));
            if (step == 1) {
              if (phase == kDaily) {
                // A new day of the first five: the panel of day 1.
                eng::Prefs::SetInt(PanelDaily::TodayKey, 0);
                eng::Prefs::SetInt(PanelDaily::DayCountKey, 0);
              }
              p->Show(true);
            } else if (step == kHeld) {
              p->Hide(false);
            } else if (step == kHeld + kClosing) {
              ++phase;
              step = 0;
            }
          }
          return phase < kPanels;
        },
        [&](eng::DrawList& list) {
          const auto now = Clock::now();
          if (haveLast && phase >= -1 && phase < kPanels) {
            const double gap = std::chrono::duration<double, std::milli>(now - last).count();
            if (phase == -1)
              floorMs = std::max(floorMs, gap);
            else
              worst[static_cast<size_t>(phase)] = std::max(worst[static_cast<size_t>(phase)], gap);
            ++frames;
          }
          last = now;
          haveLast = true;
          platform.renderer().FillVerticalGradient(eng::Color::Hex(0x1B1640), eng::Color::Hex(0x3A2C6E));
          eng::CollectDrawList(scene, list);
        });
    m.reset();
  }
  bool over = false;
  for (int p = 0; p < kPanels; ++p) {
    const double w = worst[static_cast<size_t>(p)];
    over = over || w > kMissMs;
    state.counters[std::string("longest_gap_ms ") + kNames[p]] = w;
    std::printf("budget panel opening in a window at 60 Hz (Xvfb, software renderer), the %s: longest gap between "
                "frames %.1f ms, floor (the still title) %.1f ms, %.2f x (at most %.1f ms, 1.25 intervals) %s\n",
                kNames[p], w, floorMs, floorMs > 0 ? w / floorMs : 0.0, kMissMs, w <= kMissMs ? "ok" : "OVER");
  }
  std::fflush(stdout);
  state.counters["frames"] = frames;
  if (over) state.SkipWithError("a frame of a panel's opening or closing missed its display interval");
}
BENCHMARK(BM_PanelsInAWindow)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
#endif

BENCHMARK_MAIN();
