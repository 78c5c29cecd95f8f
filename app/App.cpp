#include "app/App.h"
#include "harness/HeadlessGame.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

#include "core/UserInfo.h"
#include "flow/Replay.h"
#include "flow/SceneMain.h"
#include "harness/AutoPlay.h"
#include "harness/DemoPilot.h"
#include "scene/MainScene.h"
#include "scene/PlayFieldBuilder.h"
#include "kit/PictureBook.h"
#include "harness/ScenarioRunner.h"
#include "scene/Startup.h"
#include "core/ManagerStartups.h"
#include "core/ProgramDefine.h"
#include "core/csSingleton.h"
#include "engine/Draw.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Prefs.h"
#include "engine/Resources.h"
#include "engine/Settings.h"
#include "engine/SqlitePrefStore.h"
#include "platform/sdl/WindowPlace.h"
#include "services/LocalAdService.h"
#include "services/ServiceStartup.h"

#ifdef RINGSIP_HAVE_SDL
#include "platform/sdl/SdlPlatform.h"
#endif

namespace ringsip {
namespace {

struct CommandLine {
  LaunchOptions launch;
  bool headless = false;
  bool help = false;
  bool validate = false;
  int shard = 0, shards = 1;
  int seeds = 5;
  int avatar = -1;  // with --validate: only this avatar (-1: every one)
  bool verbose = false;
  std::string script;          // --script FILE
  bool demo = false;
  std::string screenshot;      // --screenshot FILE
  std::optional<double> after;  // --after SECONDS
  std::string renderer = "auto";  // --renderer auto|gpu|software
  std::optional<std::string> adMode;  // --ads normal|nofill|fail|skip
  std::string replay;          // --replay FILE
  int windowW = 0, windowH = 0;  // --window-size WxH (0: the usual size)
};

// How long the headless demo plays when --after does not say.
constexpr double kDefaultDemoSeconds = 60;

void PrintUsage() {
  std::puts(
      "usage: ringsip [options]\n"
      "  (no options)        play in a window: hold Space, Enter, the mouse or a finger on the lower\n"
      "                      half of the screen; Escape is the back key; P, or leaving the window,\n"
      "                      pauses play; on the other screens the arrow keys and Tab move the\n"
      "                      highlight, Space or Enter presses it; the window opens where it was left\n"
      "  --assets DIR        the game's assets folder\n"
      "  --prefs FILE        the save file (default: <data dir>/prefs.db; headless: a fresh one in memory)\n"
      "  --seed N            seed of the random numbers (headless: 1 unless given)\n"
      "  --clock ISO-TIME    local time at start (YYYY-MM-DDTHH:MM:SS; headless: 2024-06-01T12:00:00\n"
      "                      unless given); time then moves with the game\n"
      "  --lang CODE         the language of this run (KO, EN, JP, CN, TW, RU, SP, FR, TR, DE, ID; any\n"
      "                      case); the saved choice stays as it is\n"
      "  --headless          run without a window (with --script, --demo or --screenshot)\n"
      "  --script FILE       with --headless: run the scenario script, JSON lines on stdout (see README)\n"
      "  --demo              the auto-player plays (in the window; with --headless as JSON lines)\n"
      "  --screenshot FILE   save a PNG after --after seconds and end (offscreen with --headless or\n"
      "                      SDL_VIDEODRIVER=offscreen; after a --script: of its last frame)\n"
      "  --after SECONDS     when to take the screenshot (default 0); how long --demo --headless plays\n"
      "                      (default 60)\n"
      "  --window-size WxH   the window's size in pixels (from 270x480, at most 16384 a side); a\n"
      "                      screenshot is then the whole window, the bars beside the game included\n"
      "  --renderer NAME     auto (default: draw on the CPU when there is no graphics card), gpu or\n"
      "                      software\n"
      "  --ads MODE          the desktop's local ads: normal (cards closed with their button), nofill,\n"
      "                      fail or skip (default: the setting ads.local_mode; headless: skip)\n"
      "  --replay FILE       play a kept replay (replays/stage-NNN.rsr beside the save) and end; with\n"
      "                      --headless as JSON lines, the last one saying whether it matched\n"
      "  --validate          play every stage with the auto-player (every avatar, 5 seeds each); non-zero exit\n"
      "                      if any fails\n"
      "  --shard I/N         with --validate: only the stages whose index % N is I\n"
      "  --seeds N           with --validate: seeds per stage (default 5)\n"
      "  --avatar N          with --validate: only avatar N (0..11)\n"
      "  --verbose           with --validate: a line for every run\n"
      "  --help              this text");
}

// Returns false (with a message printed) on a bad command line.
bool Parse(int argc, char** argv, CommandLine& cl) {
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&](const char* what) -> const char* {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "ringsip: %s needs %s\n", a.c_str(), what);
        return nullptr;
      }
      return argv[++i];
    };
    if (a == "--help" || a == "-h") {
      cl.help = true;
    } else if (a == "--assets") {
      const char* v = value("a folder");
      if (!v) return false;
      cl.launch.assets = v;
    } else if (a == "--prefs") {
      const char* v = value("a file");
      if (!v) return false;
      cl.launch.prefsPath = v;
    } else if (a == "--seed") {
      const char* v = value("a number");
      if (!v) return false;
      uint64_t seed = 0;
      auto [p, ec] = std::from_chars(v, v + std::strlen(v), seed);
      if (ec != std::errc() || *p) {
        std::fprintf(stderr, "ringsip: --seed needs a whole number, not \"%s\"\n", v);
        return false;
      }
      cl.launch.seed = seed;
    } else if (a == "--clock") {
      const char* v = value("a date and time");
      if (!v) return false;
      auto t = eng::DateTime::ParseIso(v);
      if (!t) {
        std::fprintf(stderr, "ringsip: --clock needs YYYY-MM-DDTHH:MM:SS, not \"%s\"\n", v);
        return false;
      }
      cl.launch.clock = *t;
    } else if (a == "--lang") {
      const char* v = value("a language code");
      if (!v) return false;
      auto code = NationCodeFromName(v);
      if (!code) {
        std::fprintf(stderr, "ringsip: --lang needs one of KO, EN, JP, CN, TW, RU, SP, FR, TR, DE, ID, not \"%s\"\n", v);
        return false;
      }
      cl.launch.language = *code;
    } else if (a == "--headless") {
      cl.headless = true;
    } else if (a == "--script") {
      const char* v = value("a file");
      if (!v) return false;
      cl.script = v;
    } else if (a == "--demo") {
      cl.demo = true;
    } else if (a == "--screenshot") {
      const char* v = value("a file");
      if (!v) return false;
      cl.screenshot = v;
    } else if (a == "--after") {
      const char* v = value("a number of seconds");
      if (!v) return false;
      double s = 0;
      auto [p, ec] = std::from_chars(v, v + std::strlen(v), s);
      if (ec != std::errc() || *p || !std::isfinite(s) || s < 0) {
        std::fprintf(stderr, "ringsip: --after needs a number of seconds, not \"%s\"\n", v);
        return false;
      }
      cl.after = s;
    } else if (a == "--window-size") {
      const char* v = value("a size WIDTHxHEIGHT");
      if (!v) return false;
      // Two whole numbers joined by an x, within the sizes a window may have.
      const std::string_view text(v);
      const size_t cut = text.find('x');
      int w = 0, h = 0;
      bool good = cut != std::string_view::npos && cut > 0 && cut + 1 < text.size();
      if (good) {
        auto [pw, ew] = std::from_chars(text.data(), text.data() + cut, w);
        auto [ph, eh] = std::from_chars(text.data() + cut + 1, text.data() + text.size(), h);
        good = ew == std::errc() && pw == text.data() + cut && eh == std::errc() && ph == text.data() + text.size();
      }
      if (!good || w < sdl::kMinPlaceW || h < sdl::kMinPlaceH || w > sdl::kMaxPlaceSize || h > sdl::kMaxPlaceSize) {
        std::fprintf(stderr, "ringsip: --window-size needs WIDTHxHEIGHT in pixels, from %dx%d to %dx%d, not \"%s\"\n",
                     sdl::kMinPlaceW, sdl::kMinPlaceH, sdl::kMaxPlaceSize, sdl::kMaxPlaceSize, v);
        return false;
      }
      cl.windowW = w;
      cl.windowH = h;
    } else if (a == "--renderer") {
      const char* v = value("auto, gpu or software");
      if (!v) return false;
      cl.renderer = v;
      if (cl.renderer != "auto" && cl.renderer != "gpu" && cl.renderer != "software") {
        std::fprintf(stderr, "ringsip: --renderer needs auto, gpu or software, not \"%s\"\n", v);
        return false;
      }
    } else if (a == "--ads") {
      const char* v = value("normal, nofill, fail or skip");
      if (!v) return false;
      if (!LocalAdService::ParseMode(v)) {
        std::fprintf(stderr, "ringsip: --ads needs normal, nofill, fail or skip, not \"%s\"\n", v);
        return false;
      }
      cl.adMode = v;
    } else if (a == "--replay") {
      const char* v = value("a replay file");
      if (!v) return false;
      cl.replay = v;
    } else if (a == "--validate") {
      cl.validate = true;
    } else if (a == "--verbose") {
      cl.verbose = true;
    } else if (a == "--shard") {
      const char* v = value("I/N");
      if (!v) return false;
      int part = -1, n = 0;
      char tail = 0;
      if (std::sscanf(v, "%d/%d%c", &part, &n, &tail) != 2 || n < 1 || part < 0 || part >= n) {
        std::fprintf(stderr, "ringsip: --shard needs I/N with 0 <= I < N, not \"%s\"\n", v);
        return false;
      }
      cl.shard = part;
      cl.shards = n;
    } else if (a == "--seeds") {
      const char* v = value("a number");
      if (!v) return false;
      int n = 0;
      auto [p, ec] = std::from_chars(v, v + std::strlen(v), n);
      if (ec != std::errc() || *p || n < 1) {
        std::fprintf(stderr, "ringsip: --seeds needs a whole number above 0, not \"%s\"\n", v);
        return false;
      }
      cl.seeds = n;
    } else if (a == "--avatar") {
      const char* v = value("an avatar id");
      if (!v) return false;
      int n = 0;
      auto [p, ec] = std::from_chars(v, v + std::strlen(v), n);
      if (ec != std::errc() || *p || n < 0 || n >= UserInfo::AvatarMax) {
        std::fprintf(stderr, "ringsip: --avatar needs an avatar id from 0 to %d, not \"%s\"\n", UserInfo::AvatarMax - 1, v);
        return false;
      }
      cl.avatar = n;
    } else {
      std::fprintf(stderr, "ringsip: unknown option %s (see --help)\n", a.c_str());
      return false;
    }
  }
  return true;
}

// Checks the combinations of options; prints why and returns false when they do not go together.
bool CheckModes(const CommandLine& cl) {
  if (!cl.script.empty() && !cl.headless) {
    std::fprintf(stderr, "ringsip: --script runs without a window: add --headless\n");
    return false;
  }
  if (!cl.script.empty() && cl.demo) {
    std::fprintf(stderr, "ringsip: --script and --demo do not go together\n");
    return false;
  }
  if (!cl.replay.empty() && (!cl.script.empty() || cl.demo)) {
    std::fprintf(stderr, "ringsip: --replay goes with neither --script nor --demo\n");
    return false;
  }
  if (cl.windowW > 0 && cl.headless && cl.screenshot.empty()) {
    std::fprintf(stderr, "ringsip: --window-size is the size of a window or a screenshot: without a window add --screenshot FILE\n");
    return false;
  }
  if (cl.headless && cl.script.empty() && !cl.demo && cl.screenshot.empty() && cl.replay.empty()) {
    std::fprintf(stderr, "ringsip: --headless needs --script FILE, --demo, --replay FILE or --screenshot FILE\n");
    return false;
  }
  return true;
}

// Reads the file byte for byte, without line-end conversion. When it cannot be opened the result
// is false and out is left as it was; an empty file counts as read and gives an empty text.
bool ReadFile(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream text;
  text << in.rdbuf();
  out = text.str();
  return true;
}

// The program has begun to quit: called before the scene is torn down, so that nothing torn down
// with it can bring a single-instance component back.
void ProgramQuits() { csSingletonBase::OnApplicationQuit(); }

// Everything written so far is put on the disk before the program ends.
void SyncPrefs() {
  if (auto* sqlite = dynamic_cast<eng::SqlitePrefStore*>(&eng::Prefs::Store())) {
    sqlite->Flush();
    sqlite->SyncToDisk();
  }
}

#ifdef RINGSIP_HAVE_SDL
// The picture book for the renderer: picture id n + 1 is the book's picture n (0 is none).
void UseGamePictures(sdl::SdlPlatform& platform) {
  platform.renderer().SetPicturePainter([](int id, eng::DrawList& out) {
    kit::DrawPicture(out, id - 1, eng::DrawSpace::Interface, 0, eng::Affine2{}, eng::Color::White());
  });
  platform.renderer().SetPicturesToPrepare([] { return kit::PictureCount(); });
}

// Shared by the window loop and ScreenshotAfterScript, so both show the same backdrop. The
// gradient goes straight to the renderer, while the scene's own drawing is collected into the
// list.
void DrawScene(sdl::SdlPlatform& platform, const eng::Scene& scene, eng::DrawList& list) {
  platform.renderer().FillVerticalGradient(eng::Color::Hex(0x1B1640), eng::Color::Hex(0x3A2C6E));
  eng::CollectDrawList(scene, list);
}

// The window (or the offscreen driver): the game loop (the logic and the demo's pilot once per
// 1/60 s step, the drawing once per displayed frame), the screenshot.
// A replay in the window: it starts once the title is up, and the program ends with it.
std::string ReplayVerdict(const SceneMain::ReplayOutcome& o) {
  std::string line = "replay of stage " + std::to_string(o.stage + 1) + ": " + o.result;
  if (o.matched) return line + ", as recorded";
  if (o.cut) return line;
  return line + "; " + OtherVersionMessage(o.stage);
}

int RunWindow(const CommandLine& cl, bool offscreen, const char* argv0, const ReplayRecord* replay = nullptr) {
  sdl::SdlOptions so;
  so.headlessVideo = offscreen;
  so.audio = !offscreen;
  // A player who leaves the window finds play paused; a run nobody watches never pauses by itself.
  so.pauseWhenAway = !offscreen;
  // The window opens where the player left it; a screenshot's window is always the default one.
  if (!offscreen && cl.screenshot.empty()) so.placeFile = WindowPlaceFile(cl.launch);
  so.screenshotPath = cl.screenshot;
  so.screenshotAfter = cl.after.value_or(0);
  so.windowW = cl.windowW;
  so.windowH = cl.windowH;
  so.screenshotWhole = cl.windowW > 0;
  so.renderer = cl.renderer == "gpu"        ? sdl::RendererChoice::Accelerated
                : cl.renderer == "software" ? sdl::RendererChoice::Software
                                            : sdl::RendererChoice::Automatic;
  sdl::SdlPlatform platform(so);
  // The sounds are made while the window opens and the fonts are found.
  PrepareSoundBank();
  // Without a display this is the one line the program prints.
  if (!platform.Init()) return 1;
  std::string error;
  if (!PrepareEnvironment(cl.launch, argv0, &error)) {
    std::fprintf(stderr, "ringsip: %s\n", error.c_str());
    return 1;
  }
  eng::Log::Info(std::string("Ringsip ") + std::string(ProgramDefine::BundleVersion) +
                 " (assets: " + eng::Resources::Root() + ")");
  if (!platform.placeNote().empty()) eng::Log::Warning(platform.placeNote());
  // For the window benchmark: when every frame was presented.
  if (auto file = eng::Settings::GetString("debug.present_times"); file && !file->empty())
    platform.RecordPresentTimes(*file);
  UseGamePictures(platform);

  // A run nobody watches never waits on an ad card and keeps the player's records as they are.
  if (offscreen)
    UseUnattendedServices(cl.adMode.value_or("skip"), cl.launch);
  else if (cl.adMode)
    eng::Settings::Set("ads.local_mode", *cl.adMode);
  RegisterManagerStartups();
  RegisterServiceStartups();
  std::optional<MainScene> game;
  int code = 0;
  {
    eng::Scene scene;
    RegisterGameScenes(&game, {});
    scene.LoadScene("SceneInit");
    std::unique_ptr<DemoPilot> pilot;
    bool incomplete = false;
    bool replayBegun = false, replayDone = false, replayMatched = false;
    code = platform.RunLoop(
        [&](float dt) {
          if (auto clock = ManualClockInUse()) clock->Advance(dt);
          // A conductor without its references never starts: the window closes with an error.
          if (game && !game->wired) {
            incomplete = true;
            return false;
          }
          if (replay && game && game->main->started()) {
            if (replayDone) return false;
            if (!replayBegun) {
              replayBegun = true;
              game->main->onReplayEnded = [&](const SceneMain::ReplayOutcome& o) {
                std::printf("%s\n", ReplayVerdict(o).c_str());
                replayDone = true;
                replayMatched = o.matched;
              };
              std::string why;
              if (!game->main->PlayReplay(*replay, &why)) {
                std::fprintf(stderr, "ringsip: %s\n", why.c_str());
                replayDone = true;
                return false;
              }
            }
          }
          if (cl.demo && game) {
            if (!pilot) pilot = std::make_unique<DemoPilot>(*game);
            pilot->Step(dt, true);
          }
          scene.Frame(dt);
          return true;
        },
        [&](eng::DrawList& list) { DrawScene(platform, scene, list); });
    if (incomplete) code = 1;
    if (replay && code == 0 && !replayMatched) code = 1;
    ProgramQuits();
    if (pilot) pilot->Release();
    pilot.reset();
    game.reset();
  }
  SyncPrefs();
  return code;
}

// A script run headless, then its last frame saved as a PNG through the offscreen driver.
int ScreenshotAfterScript(ScenarioRunner& runner, const CommandLine& cl) {
  const std::string& path = cl.screenshot;
  sdl::SdlOptions so;
  so.headlessVideo = true;
  so.audio = false;
  so.windowW = cl.windowW;
  so.windowH = cl.windowH;
  so.screenshotWhole = cl.windowW > 0;
  sdl::SdlPlatform platform(so);
  if (!platform.Init()) return 1;
  UseGamePictures(platform);
  eng::Scene& scene = runner.scene();
  // Labels fit their text to the real font on this frame.
  platform.PumpEvents();
  platform.RenderFrame([&](eng::DrawList& list) { DrawScene(platform, scene, list); });
  const bool ok = platform.Screenshot(path);
  platform.Present();
  if (!ok) std::fprintf(stderr, "ringsip: cannot save the screenshot %s\n", path.c_str());
  return ok ? 0 : 1;
}
#endif

ScenarioOptions HeadlessOptions(const CommandLine& cl) {
  ScenarioOptions so;
  so.launch = cl.launch;
  // Without --ads the default of ScenarioOptions stands, so the unattended choice is kept in one
  // place for scripts and the demo.
  if (cl.adMode) so.adMode = *cl.adMode;
  return so;
}

int RunScript(const CommandLine& cl) {
  std::string text;
  if (!ReadFile(cl.script, text)) {
    std::fprintf(stderr, "ringsip: cannot read the script %s\n", cl.script.c_str());
    return 1;
  }
  std::vector<ScenarioCommand> commands;
  ScenarioParseError perr;
  if (!ParseScenario(text, commands, perr)) {
    // The runner's own report of a bad line.
    return RunScenario(text, HeadlessOptions(cl), std::cout, std::cerr);
  }
  ScenarioRunner runner(std::cout, HeadlessOptions(cl));
  std::string error;
  if (!runner.Start(&error)) {
    std::fprintf(stderr, "ringsip: %s\n", error.c_str());
    return 1;
  }
  int code = runner.Run(commands);
  if (code != kScenarioOk) std::fprintf(stderr, "%s\n", runner.lastError().c_str());
  if (code == kScenarioOk && !cl.screenshot.empty()) {
#ifdef RINGSIP_HAVE_SDL
    code = ScreenshotAfterScript(runner, cl);
#else
    std::fprintf(stderr, "ringsip: built without SDL2, no screenshots\n");
    code = 1;
#endif
  }
  runner.Finish();
  ProgramQuits();
  SyncPrefs();
  return code;
}

// A kept replay without a window: the usual JSON lines, the last one saying how it ended and
// whether it was the recorded run (exit code 0 only then).
int RunReplayHeadless(const CommandLine& cl, const ReplayRecord& record) {
  ScenarioOptions so = HeadlessOptions(cl);
  if (!so.launch.clock) so.launch.clock = record.clock;
  ScenarioRunner runner(std::cout, so);
  std::string error;
  if (!runner.Start(&error)) {
    std::fprintf(stderr, "ringsip: %s\n", error.c_str());
    return 1;
  }
  const bool matched = runner.PlayReplayFile(record);
  ProgramQuits();
  SyncPrefs();
  return matched ? 0 : 1;
}

int RunReplay(CommandLine& cl, const char* argv0) {
  ReplayRead read = LoadReplay(cl.replay);
  if (!read.record) {
    std::fprintf(stderr, "ringsip: %s: %s\n", cl.replay.c_str(), read.reason.c_str());
    if (cl.headless)
      std::cout << nlohmann::ordered_json{{"t", 0}, {"type", "replay"}, {"result", "refused"}, {"matched", false},
                                          {"reason", read.reason}}
                       .dump()
                << std::endl;
    return 1;
  }
  // A viewer leaves the player's save alone unless one is named.
  if (cl.launch.prefsPath.empty()) cl.launch.memoryPrefs = true;
  if (cl.headless) return RunReplayHeadless(cl, *read.record);
#ifdef RINGSIP_HAVE_SDL
  if (!cl.launch.clock) cl.launch.clock = read.record->clock;
  return RunWindow(cl, false, argv0, &*read.record);
#else
  std::fprintf(stderr, "ringsip: built without SDL2, no window (add --headless)\n");
  return 1;
#endif
}

int RunHeadlessDemo(const CommandLine& cl) {
  ScenarioRunner runner(std::cout, HeadlessOptions(cl));
  std::string error;
  if (!runner.Start(&error)) {
    std::fprintf(stderr, "ringsip: %s\n", error.c_str());
    return 1;
  }
  // The exit code does not depend on how the play went: once the runner has started, the demo ends
  // with 0.
  runner.RunDemo(cl.after.value_or(kDefaultDemoSeconds));
  runner.Finish();
  ProgramQuits();
  SyncPrefs();
  return 0;
}

}  // namespace

int RunApp(int argc, char** argv) {
  CommandLine cl;
  if (!Parse(argc, argv, cl)) return 2;
  if (cl.help) {
    PrintUsage();
    return 0;
  }
  if (cl.validate) {
    // Every stage headless with the auto-player; each run brings its own memory store and seed.
    std::string looked;
    ValidateOptions vo;
    vo.assets = ResolveAssets(cl.launch.assets, argc > 0 ? argv[0] : nullptr, &looked);
    if (vo.assets.empty()) {
      std::fprintf(stderr, "ringsip: %s\n", NoAssetsMessage(looked).c_str());
      return 1;
    }
    vo.shard = cl.shard;
    vo.shards = cl.shards;
    vo.seeds = cl.seeds;
    if (cl.avatar >= 0) vo.avatars = {cl.avatar};
    vo.verbose = cl.verbose;
    if (cl.launch.seed) vo.firstSeed = *cl.launch.seed;
    const ValidateReport report = ValidateStages(vo, stdout);
    // The speed goes to stderr: the result lines stay the same from run to run and machine to machine.
    if (report.error.empty() && report.seconds > 0)
      std::fprintf(stderr, "validate: %d run(s) in %.1f s, %.0f runs per second over %d process(es)\n", report.runs,
                   report.seconds, report.runs / report.seconds, report.workers);
    return report.ok() ? 0 : 1;
  }
  if (!CheckModes(cl)) return 2;
  if (!cl.script.empty()) return RunScript(cl);
  if (!cl.replay.empty()) return RunReplay(cl, argc > 0 ? argv[0] : nullptr);
  if (cl.demo && cl.headless && cl.screenshot.empty()) return RunHeadlessDemo(cl);

  // The window, or the offscreen driver for a screenshot.
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  const bool offscreen = cl.headless || (!cl.screenshot.empty() && driver && std::strcmp(driver, "offscreen") == 0);
  if (offscreen) {
    // A run nobody watches leaves the player's save alone and gives the same frames every time.
    if (!cl.launch.seed) cl.launch.seed = 1;
    if (!cl.launch.clock) cl.launch.clock = eng::DateTime{2024, 6, 1, 12, 0, 0};
    if (cl.launch.prefsPath.empty()) cl.launch.memoryPrefs = true;
  }
#ifdef RINGSIP_HAVE_SDL
  return RunWindow(cl, offscreen, argc > 0 ? argv[0] : nullptr);
#else
  std::fprintf(stderr, "ringsip: built without SDL2, no window (run the headless demo: ringsip --demo --headless)\n");
  return 1;
#endif
}

}  // namespace ringsip
