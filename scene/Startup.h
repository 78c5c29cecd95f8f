#pragma once
// Everything the program sets up before the first scene: the assets folder, the settings, the
// data directory with the log file, the preference store, the random seed and the clock.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/LangManager.h"
#include "engine/Clock.h"

namespace eng {
class PrefImagePlace;
}

namespace ringsip {

struct LaunchOptions {
  std::string assets;          // empty: found by ResolveAssets
  std::string prefsPath;       // empty: <data dir>/prefs.db
  bool memoryPrefs = false;    // keep preferences in memory only
  // Set: the preferences live in memory and are saved as one image there (a front end without
  // files of its own); prefsPath is then not used.
  std::shared_ptr<eng::PrefImagePlace> prefsImage;
  std::optional<uint64_t> seed;
  std::optional<eng::DateTime> clock;  // local time at start; a manual clock moved by game time
  std::optional<eNATIONCODE> language;  // this run's language, not saved; unset: the usual choice
  bool logToStderr = true;
  bool logToFile = true;
};

// A folder the assets may be in, and why it is looked at ("--assets", "RINGSIP_ASSETS", "beside
// the program", "installed", "the source tree").
struct AssetPlace {
  std::string dir;
  std::string why;
};

// Where the assets are looked for, in this order: the folder given with --assets alone, when one
// is; else $RINGSIP_ASSETS (`env`, when set), then beside the program (`exeDir`/assets and
// `exeDir`/../assets, the build folder inside the source tree among them), the share folder of an
// installed program (`exeDir`/../share/ringsip/assets), the source tree the program was built
// from (`sourceAssets`) and the share folder of the prefix it was built for (`installedAssets`);
// empty ones and repeats left out. So the program finds them wherever it is started from.
std::vector<AssetPlace> AssetPlaces(const std::string& requested, const char* env, const std::string& exeDir,
                                    const std::string& sourceAssets, const std::string& installedAssets);

// The assets folder: the first of AssetPlaces (for this program) that holds settings.json; empty
// when none does, with `looked` listing every place tried ("DIR (why), ...").
std::string ResolveAssets(const std::string& requested, const char* argv0, std::string* looked);
// The one line for a player when ResolveAssets found nothing.
std::string NoAssetsMessage(const std::string& looked);

// The file that keeps the window's size and place between runs: beside the save given with
// --prefs (prefs.db -> prefs.window.ini), so such a run leaves the player's own folder alone; else
// "window.ini" in the data directory. Empty when there is no data directory.
std::string WindowPlaceFile(const LaunchOptions& opts);

// Sets up the environment; on failure returns false and `error` holds one line for the user.
bool PrepareEnvironment(const LaunchOptions& opts, const char* argv0, std::string* error);

// The clock installed by PrepareEnvironment when a start time was given (null otherwise).
std::shared_ptr<eng::ManualClock> ManualClockInUse();

}  // namespace ringsip
