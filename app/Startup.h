#pragma once
// Everything the program sets up before the first scene: the assets folder, the settings, the
// data directory with the log file, the preference store, the random seed and the clock.
#include <cstdint>
#include <optional>
#include <string>

#include "core/LangManager.h"
#include "engine/Clock.h"

namespace ringsip {

struct LaunchOptions {
  std::string assets;          // empty: found by ResolveAssets
  std::string prefsPath;       // empty: <data dir>/prefs.db
  bool memoryPrefs = false;    // keep preferences in memory only
  std::optional<uint64_t> seed;
  std::optional<eng::DateTime> clock;  // local time at start; a manual clock moved by game time
  std::optional<eNATIONCODE> language;  // this run's language, not saved; unset: the usual choice
  bool logToStderr = true;
  bool logToFile = true;
};

// The assets folder: --assets, else $RINGSIP_ASSETS, else the folder next to the program
// (../assets or ./assets), else the source tree's. Empty when none holds settings.json.
std::string ResolveAssets(const std::string& requested, const char* argv0, std::string* looked);

// The file that keeps the window's size and place between runs: beside the save given with
// --prefs (prefs.db -> prefs.window.ini), so such a run leaves the player's own folder alone; else
// "window.ini" in the data directory. Empty when there is no data directory.
std::string WindowPlaceFile(const LaunchOptions& opts);

// Sets up the environment; on failure returns false and `error` holds one line for the user.
bool PrepareEnvironment(const LaunchOptions& opts, const char* argv0, std::string* error);

// The clock installed by PrepareEnvironment when a start time was given (null otherwise).
std::shared_ptr<eng::ManualClock> ManualClockInUse();

}  // namespace ringsip
