#include "app/App.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/AutoPlay.h"
#include "app/Startup.h"
#include "core/GlobalData.h"
#include "core/ProgramDefine.h"
#include "core/SceneInit.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "stage/StageLoader.h"

namespace ringsip {
namespace {

struct CommandLine {
  LaunchOptions launch;
  bool headless = false;
  bool help = false;
  bool validate = false;
  int shard = 0, shards = 1;
  int seeds = 5;
  bool verbose = false;
};

void PrintUsage() {
  std::puts(
      "usage: ringsip [options]\n"
      "  --assets DIR        the game's assets folder\n"
      "  --prefs FILE        the save file (default: <data dir>/prefs.db)\n"
      "  --seed N            seed of the random numbers\n"
      "  --clock ISO-TIME    local time at start (YYYY-MM-DDTHH:MM:SS); time then moves with the game\n"
      "  --headless          run without a window\n"
      "  --validate          play every stage with the auto-player (5 seeds each); non-zero exit if any fails\n"
      "  --shard I/N         with --validate: only the stages whose index % N is I\n"
      "  --seeds N           with --validate: seeds per stage (default 5)\n"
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
    } else if (a == "--headless") {
      cl.headless = true;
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
    } else {
      std::fprintf(stderr, "ringsip: unknown option %s (see --help)\n", a.c_str());
      return false;
    }
  }
  return true;
}

// Until the main scene controller exists, the main scene brings up the global managers and reads
// the stage list, and the program reports what it loaded.
class StartupReport : public eng::Component {
 protected:
  void Awake() override {
    GlobalData::Init();
    std::vector<StageInfo> stages;
    ProgramDefine::MaxStage = LoadStagesSeparate(stages);
    eng::Log::Info("Stages loaded : " + std::to_string(ProgramDefine::MaxStage));
  }
};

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
      std::fprintf(stderr, "ringsip: assets folder with settings.json not found (looked in %s)\n", looked.c_str());
      return 1;
    }
    vo.shard = cl.shard;
    vo.shards = cl.shards;
    vo.seeds = cl.seeds;
    vo.verbose = cl.verbose;
    if (cl.launch.seed) vo.firstSeed = *cl.launch.seed;
    const ValidateReport report = ValidateStages(vo, stdout);
    return report.ok() ? 0 : 1;
  }
  std::string error;
  if (!PrepareEnvironment(cl.launch, argc > 0 ? argv[0] : nullptr, &error)) {
    std::fprintf(stderr, "ringsip: %s\n", error.c_str());
    return 1;
  }
  eng::Log::Info(std::string("Ringsip ") + std::string(ProgramDefine::BundleVersion));

  eng::Scene scene;
  eng::Scene::RegisterScene("SceneInit", [](eng::Scene& s) { s.CreateObject("SceneInit")->AddComponent<SceneInit>(); });
  eng::Scene::RegisterScene("SceneMain", [](eng::Scene& s) { s.CreateObject("SceneMain")->AddComponent<StartupReport>(); });
  scene.LoadScene("SceneInit");
  for (int frame = 0; frame < 10 && scene.activeSceneName() != "SceneMain"; ++frame) scene.Frame(1.0f / 60);
  scene.Frame(1.0f / 60);
  std::printf("%d stages loaded\n", ProgramDefine::MaxStage);
  return 0;
}

}  // namespace ringsip
