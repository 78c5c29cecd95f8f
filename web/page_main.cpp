// ringsip.js: the game in a browser page, on the page's canvas. main sets the game up and hands
// the loop to the browser's animation frames; the game then lives as long as the page.
#include <emscripten.h>

#include <cstdio>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/LangManager.h"
#include "core/ManagerStartups.h"
#include "core/ProgramDefine.h"
#include "core/csSingleton.h"
#include "engine/Device.h"
#include "engine/Draw.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Resources.h"
#include "engine/Settings.h"
#include "engine/StartupTimes.h"
#include "harness/DemoPilot.h"
#include "harness/ScenarioRunner.h"
#include "harness/LabelFit.h"
#include "kit/Label.h"
#include "kit/PictureBook.h"
#include "platform/web/browser/BrowserSave.h"
#include "platform/web/browser/CanvasText.h"
#include "platform/web/browser/WebAudio.h"
#include "platform/web/browser/WebDevice.h"
#include "platform/web/browser/WebPlatform.h"
#include "scene/MainScene.h"
#include "scene/Startup.h"
#include "services/LocalGameService.h"
#include "services/ServiceStartup.h"
#include "web/PageOptions.h"

// The page's side (platform/web/browser/js/page.js).
extern "C" {
void ringsip_page_failed(const char* message);
void ringsip_page_stopped(int steps);
void ringsip_page_ended();
void ringsip_check_report(int passed, const char* text);
}

namespace ringsip::web {
namespace {

// The assets are packed with the program and lie here in its file system.
constexpr const char* kPackedAssets = "/assets";

// Everything the game is made of while the page lives.
struct Page {
  PageOptions options;
  WebPlatform platform;
  std::shared_ptr<WebDevice> device = std::make_shared<WebDevice>();
  CanvasText text;
  WebAudio audio;
  std::optional<MainScene> game;
  eng::Scene scene;
  std::unique_ptr<DemoPilot> pilot;

  explicit Page(PageOptions o)
      : options(std::move(o)), platform(WebOptions{eng::Color::Black(), !options.headless, options.stats}) {}

  bool Step(float dt) {
    if (auto clock = ManualClockInUse()) clock->Advance(dt);
    // A conductor without its references never starts: the page says so.
    if (game && !game->wired) {
      ringsip_page_failed("The game could not start (a part of its scene is missing).");
      return false;
    }
    if (options.demo && game) {
      if (!pilot) pilot = std::make_unique<DemoPilot>(*game);
      pilot->Step(dt, true);
    }
    scene.Frame(dt);
    audio.Update();
    ShowSaveNoticeWhenDue(LangManager::GetString(eStringIndex::SaveUnavailable));
    // A page that stays after the player quit (WebDevice::Quit) says that the game has ended.
    if (device->quitRequested()) {
      csSingletonBase::OnApplicationQuit();
      ringsip_page_ended();
      return false;
    }
    ++steps;
    if (options.after && steps * static_cast<double>(WebPlatform::kFixedStep) + 1e-9 >= *options.after) {
      char line[96];
      std::snprintf(line, sizeof line, "ringsip: stopped after %g s", *options.after);
      eng::Log::Info(line);
      ringsip_page_stopped(static_cast<int>(steps));
      return false;
    }
    return true;
  }

  void Draw(eng::DrawList& list) {
    platform.renderer().FillVerticalGradient(eng::Color::Hex(0x1B1640), eng::Color::Hex(0x3A2C6E));
    eng::CollectDrawList(scene, list);
  }

  int64_t steps = 0;
};

Page* g_page = nullptr;

// The label fit check of every language, measured by the browser's text, instead of the game.
int CheckLabels() {
  CanvasText text;
  kit::SetTextMeasure([&text](std::string_view t, float sizePx) { return text.Measure(t, sizePx).x; });
  LabelFitCheck check;
  const int texts = check.EveryLanguage(kPackedAssets);
  const bool passed = texts > 0 && text.usable() && text.measures() > 0 && check.faults.empty();
  std::string report;
  for (const std::string& f : check.faults) report += "ringsip: label check fault: " + f + "\n";
  for (const LabelFitCheck::Language& l : check.languages)
    report += "ringsip: label check " + l.code + ": " + std::to_string(l.texts) + " texts, " + std::to_string(l.faults) +
              " faults\n";
  report += std::string("ringsip: label check ") + (passed ? "passed" : "failed") + ": " + std::to_string(texts) +
            " texts in " + std::to_string(check.languages.size()) + " languages, " + std::to_string(check.faults.size()) +
            " faults, " + std::to_string(text.measures()) + " lines measured by the browser" +
            (text.usable() ? "" : ", which draws no canvas text") + "\n";
  std::fputs(report.c_str(), stdout);
  std::fflush(stdout);
  ringsip_check_report(passed ? 1 : 0, report.c_str());
  kit::SetTextMeasure({});
  return passed ? 0 : 1;
}

int Run(int argc, char** argv) {
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  PageOptions options;
  std::string error;
  if (!ParsePageOptions(args, options, error)) {
    ringsip_page_failed(("The page's address has an option the game does not know: " + error + ".").c_str());
    return 2;
  }
  options.launch.assets = kPackedAssets;
  if (options.check == "labels") return CheckLabels();
  // The save lives in the browser's localStorage (a profile in memory stays there).
  if (!options.launch.memoryPrefs) options.launch.prefsImage = BrowserSavePlace();
  if (!PrepareEnvironment(options.launch, nullptr, &error)) {
    ringsip_page_failed(("The game could not start: " + error).c_str());
    return 1;
  }
  // The page's file system lives in memory and goes with the page: the local game service's
  // records are kept in an in-memory database rather than in a file there, whose journal would
  // only grow the page's memory until SQLite checkpoints it.
  eng::Settings::Set("gameservice.local_db", LocalGameService::kMemoryDb);
  eng::Log::Info(std::string("Ringsip ") + std::string(ProgramDefine::BundleVersion) + " in the browser");
  g_page = new Page(std::move(options));
  Page& page = *g_page;
  eng::Device::Use(page.device);
  // Labels fit their texts by the browser's own glyphs, which the frames draw.
  page.platform.SetTextSource(&page.text);
  kit::SetTextMeasure([&page](std::string_view t, float sizePx) { return page.text.Measure(t, sizePx).x; });
  // As on the desktop, a run that nobody watches makes no sound.
  if (!page.options.headless) page.audio.Open();
  // Picture id n + 1 is the picture book's picture n (0 is none).
  page.platform.renderer().pictures().SetPainter([](int id, eng::DrawList& out) {
    kit::DrawPicture(out, id - 1, eng::DrawSpace::Interface, 0, eng::Affine2{}, eng::Color::White());
  });
  if (page.options.headless) UseUnattendedServices("skip", page.options.launch);
  RegisterManagerStartups();
  RegisterServiceStartups();
  RegisterGameScenes(&page.game, {});
  page.scene.LoadScene("SceneInit");
  page.platform.Start([&page](float dt) { return page.Step(dt); },
                      [&page](eng::DrawList& list) { page.Draw(list); }, page.options.headless);
  return 0;
}

}  // namespace
}  // namespace ringsip::web

int main(int argc, char** argv) {
  eng::NoteMainStarted();
  try {
    return ringsip::web::Run(argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "ringsip: %s\n", e.what());
    ringsip_page_failed((std::string("The game stopped: ") + e.what()).c_str());
    return 1;
  }
}
