#include "app/Startup.h"

#include "flow/Replay.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>

#include "engine/Log.h"
#include "engine/Paths.h"
#include "engine/Prefs.h"
#include "engine/Random.h"
#include "engine/Resources.h"
#include "engine/Settings.h"
#include "engine/SqlitePrefStore.h"

#ifndef RINGSIP_SOURCE_ASSETS
#define RINGSIP_SOURCE_ASSETS ""
#endif

namespace ringsip {
namespace {

bool HasSettings(const std::string& dir) {
  // stat follows links, so a link to a regular settings.json counts, while a folder of that name
  // does not.
  struct stat st{};
  return !dir.empty() && ::stat((dir + "/settings.json").c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string ExeDir(const char* argv0) {
  char buf[4096];
  // readlink writes no closing zero, so the string is built from the returned length. If it fails,
  // argv0 is used, and a name without a slash gives ".".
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

std::string ResolveAssets(const std::string& requested, const char* argv0, std::string* looked) {
  std::vector<std::string> candidates;
  if (!requested.empty()) {
    // A requested folder is the sole candidate: if it has no settings.json the search fails
    // instead of falling back to other assets.
    candidates.push_back(requested);
  } else {
    if (const char* env = std::getenv("RINGSIP_ASSETS"); env && *env) candidates.emplace_back(env);
    std::string exe = ExeDir(argv0);
    candidates.push_back(exe + "/../assets");
    candidates.push_back(exe + "/assets");
    candidates.emplace_back("assets");
    if (*RINGSIP_SOURCE_ASSETS) candidates.emplace_back(RINGSIP_SOURCE_ASSETS);
  }
  std::string tried;
  for (auto& c : candidates) {
    if (HasSettings(c)) return c;
    if (!tried.empty()) tried += ", ";
    tried += c;
  }
  if (looked) *looked = tried;
  return {};
}

bool PrepareEnvironment(const LaunchOptions& opts, const char* argv0, std::string* error) {
  eng::Log::SetStderr(opts.logToStderr);
  std::string looked;
  std::string assets = ResolveAssets(opts.assets, argv0, &looked);
  if (assets.empty()) {
    *error = "assets folder with settings.json not found (looked in " + looked + "); pass --assets DIR";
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

  // Kept replays live beside the save ("replays/"), in memory with a profile kept in memory.
  ReplayShelf::UseFolder({});
  if (opts.memoryPrefs) {
    eng::Prefs::Use(std::make_shared<eng::MemoryPrefStore>());
  } else {
    std::string path = opts.prefsPath.empty() ? (data.empty() ? std::string() : data + "/prefs.db") : opts.prefsPath;
    std::shared_ptr<eng::PrefStore> store;
    if (!path.empty()) {
      std::string perr;
      store = eng::SqlitePrefStore::Open(path, &perr);
      if (!store) eng::Log::Error("Preferences kept in memory only: " + perr);
    } else {
      eng::Log::Error("Preferences kept in memory only: no data directory");
    }
    if (store) ReplayShelf::UseFolder(ReplayShelf::FolderBeside(path));
    eng::Prefs::Use(store ? store : std::make_shared<eng::MemoryPrefStore>());
  }

  LangManager::RunNationCode = opts.language;

  if (opts.seed) eng::Random::SeedPlay(*opts.seed);
  else eng::Random::SeedPlay(static_cast<uint64_t>(eng::Clock::UtcMilliseconds()));

  if (opts.clock) {
    auto clock = std::make_shared<eng::ManualClock>(*opts.clock, 0);
    ClockRef() = clock;
    eng::Clock::Set(clock);
  }
  return true;
}

std::shared_ptr<eng::ManualClock> ManualClockInUse() { return ClockRef(); }

}  // namespace ringsip
