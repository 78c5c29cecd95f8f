/*
 * Turns the launch options into a running environment in a fixed order: log output, assets folder,
 * settings, preference store, language, random seed, clock. A missing assets folder or unreadable
 * settings ends the sequence with an error line, while a preference store that cannot be opened is
 * replaced by one in memory and the start goes on. The assets search first builds a candidate list
 * without touching the disk, then probes each entry for settings.json.
 */
#include "scene/Startup.h"

#include "flow/Replay.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "engine/StartupTimes.h"
#include "engine/Log.h"
#include "engine/Paths.h"
#include "engine/Prefs.h"
#include "engine/Random.h"
#include "engine/Resources.h"
#include "engine/Settings.h"
#include "engine/SqlitePrefStore.h"

// The build passes the source tree's assets and the installed ones of its prefix.
#ifndef RINGSIP_SOURCE_ASSETS
#define RINGSIP_SOURCE_ASSETS ""
#endif
#ifndef RINGSIP_INSTALLED_ASSETS
#define RINGSIP_INSTALLED_ASSETS ""
#endif

namespace ringsip {
namespace {

// An empty folder is refused first, since it would otherwise probe "/settings.json" in the file
// system root. stat follows links, so a link to a regular file counts, but a directory of that
// name does not.
bool HasSettings(const std::string& dir) {
  struct stat st{};
  return !dir.empty() && ::stat((dir + "/settings.json").c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// readlink writes no terminating zero, so the string is built from the returned length; argv0
// steps in when the link cannot be read. "/opt/g/bin/ringsip" gives "/opt/g/bin", and a name
// without a slash gives ".".
std::string ExeDir(const char* argv0) {
  char buf[4096];
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  std::string p = n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string(argv0 ? argv0 : "");
  auto slash = p.rfind('/');
  return slash == std::string::npos ? "." : p.substr(0, slash);
}

std::shared_ptr<eng::ManualClock>& ClockRef() {
  static std::shared_ptr<eng::ManualClock> c;
  return c;
}

}  // namespace

std::vector<AssetPlace> AssetPlaces(const std::string& requested, const char* env, const std::string& exeDir,
                                    const std::string& sourceAssets, const std::string& installedAssets) {
  // A folder asked for explicitly is the sole candidate, so a mistyped one fails instead of
  // quietly falling back to other assets.
  if (!requested.empty()) return {{requested, "--assets"}};
  std::vector<AssetPlace> places;
  auto add = [&](std::string dir, const char* why) {
    if (dir.empty()) return;
    // Compared by spelling alone, without resolving links: "/src/build/../assets" and
    // "/src/assets" share one key. The first entry wins and keeps its own spelling and reason.
    const std::string key = std::filesystem::path(dir).lexically_normal().string();
    for (const AssetPlace& p : places)
      if (std::filesystem::path(p.dir).lexically_normal().string() == key) return;
    places.push_back({std::move(dir), why});
  };
  // A variable that is set but empty counts as not set.
  if (env && *env) add(env, "RINGSIP_ASSETS");
  if (!exeDir.empty()) {
    add(exeDir + "/assets", "beside the program");
    add(exeDir + "/../assets", "beside the program");
    add(exeDir + "/../share/ringsip/assets", "installed");
  }
  add(sourceAssets, "the source tree");
  add(installedAssets, "installed");
  return places;
}

std::string ResolveAssets(const std::string& requested, const char* argv0, std::string* looked) {
  const auto places = AssetPlaces(requested, std::getenv("RINGSIP_ASSETS"), ExeDir(argv0), RINGSIP_SOURCE_ASSETS,
                                  RINGSIP_INSTALLED_ASSETS);
  std::string tried;
  for (const AssetPlace& p : places) {
    // The first hit ends the search and leaves `looked` untouched; it is written only when every
    // place failed.
    if (HasSettings(p.dir)) return std::filesystem::path(p.dir).lexically_normal().string();
    if (!tried.empty()) tried += ", ";
    tried += p.dir + " (" + p.why + ")";
  }
  if (looked) *looked = tried;
  return {};
}

std::string NoAssetsMessage(const std::string& looked) {
  return "no assets folder with settings.json found; looked in " + looked +
         "; pass --assets DIR or set RINGSIP_ASSETS";
}

bool PrepareEnvironment(const LaunchOptions& opts, const char* argv0, std::string* error) {
  eng::StartupPart part("settings and save");
  // Comes first so that messages from the later steps already follow the chosen output.
  eng::Log::SetStderr(opts.logToStderr);
  std::string looked;
  std::string assets = ResolveAssets(opts.assets, argv0, &looked);
  if (assets.empty()) {
    *error = NoAssetsMessage(looked);
    return false;
  }
  eng::Resources::SetRoot(assets);
  std::string err;
  if (!eng::Settings::Load(assets + "/settings.json", &err)) {
    *error = "cannot read settings: " + err;
    return false;
  }

  std::string data = eng::Paths::DataDir();
  if (opts.logToFile && !data.empty()) eng::Log::OpenFile(data + "/ringsip.log");

  // Kept replays live beside the save ("replays/" in the data folder, "NAME.replays/" beside a save
  // named on the command line), in memory with a profile kept in memory.
  ReplayShelf::UseFolder({});
  if (opts.memoryPrefs) {
    eng::Prefs::Use(std::make_shared<eng::MemoryPrefStore>());
  } else if (opts.prefsImage) {
    std::string perr;
    std::shared_ptr<eng::PrefStore> store = eng::SqlitePrefStore::OpenImage(opts.prefsImage, &perr);
    if (!store) eng::Log::Error("Preferences kept in memory only: " + perr);
    eng::Prefs::Use(store ? store : std::make_shared<eng::MemoryPrefStore>());
  } else {
    // Stays empty only when neither a path was given nor a data directory exists; that case goes
    // straight to the memory store.
    std::string path = opts.prefsPath.empty() ? (data.empty() ? std::string() : data + "/prefs.db") : opts.prefsPath;
    std::shared_ptr<eng::PrefStore> store;
    if (!path.empty()) {
      std::string perr;
      store = eng::SqlitePrefStore::Open(path, &perr);
      if (!store) eng::Log::Error("Preferences kept in memory only: " + perr);
    } else {
      eng::Log::Error("Preferences kept in memory only: no data directory");
    }
    // Runs only once the database is open, so after a failed open the replays stay in memory like
    // the preferences. With no path given, an open store also implies that `data` is not empty.
    if (store) ReplayShelf::UseFolder(opts.prefsPath.empty() ? data + "/replays" : ReplayShelf::FolderBeside(path));
    eng::Prefs::Use(store ? store : std::make_shared<eng::MemoryPrefStore>());
  }

  LangManager::RunNationCode = opts.language;

  // Tests whether a seed was given, not its value, so 0 is a valid seed. The time-based seed is
  // read before the manual clock below is installed, so a start time alone does not fix the random
  // sequence.
  if (opts.seed) eng::Random::SeedPlay(*opts.seed);
  else eng::Random::SeedPlay(static_cast<uint64_t>(eng::Clock::UtcMilliseconds()));

  if (opts.clock) {
    auto clock = std::make_shared<eng::ManualClock>(*opts.clock, 0);
    // The same object goes to the engine and to ManualClockInUse, so moving it there moves the
    // time the engine reads.
    ClockRef() = clock;
    eng::Clock::Set(clock);
  }
  return true;
}

std::shared_ptr<eng::ManualClock> ManualClockInUse() { return ClockRef(); }

std::string WindowPlaceFile(const LaunchOptions& opts) {
  // Only the last extension is replaced: "my.save.db" gives "my.save.window.ini".
  if (!opts.prefsPath.empty()) return std::filesystem::path(opts.prefsPath).replace_extension(".window.ini").string();
  const std::string data = eng::Paths::DataDir();
  return data.empty() ? std::string() : data + "/window.ini";
}

}  // namespace ringsip
