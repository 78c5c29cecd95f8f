// Writes a save file as a player who got that far has it, through the profile's own operations
// over the game's settings: for scripts that start later in the game than a fresh profile.
//   savegen FILE [--assets DIR] [--stage N] [--jackpot]
// --stage N: stage N (1-based) reached and up next; --jackpot: all seven jackpot letters held.
// The file must not exist yet. Exit code 0 when written, 2 for a bad command line, 1 otherwise.
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "core/SmartPlayerPrefs.h"
#include "core/UserInfo.h"
#include "engine/Prefs.h"
#include "engine/Settings.h"
#include "engine/SqlitePrefStore.h"

#ifndef RINGSIP_SOURCE_ASSETS
#define RINGSIP_SOURCE_ASSETS "assets"
#endif

namespace {

int Usage(const char* why) {
  std::fprintf(stderr, "savegen: %s\nusage: savegen FILE [--assets DIR] [--stage N] [--jackpot]\n", why);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string file, assets = RINGSIP_SOURCE_ASSETS;
  int stage = 0;
  bool jackpot = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    if (a == "--assets" && i + 1 < argc) {
      assets = argv[++i];
    } else if (a == "--stage" && i + 1 < argc) {
      const std::string_view v = argv[++i];
      auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), stage);
      if (ec != std::errc() || end != v.data() + v.size() || stage < 1) return Usage("--stage takes a stage number from 1");
    } else if (a == "--jackpot") {
      jackpot = true;
    } else if (!a.empty() && a[0] != '-' && file.empty()) {
      file = a;
    } else {
      return Usage(("unknown argument " + std::string(a)).c_str());
    }
  }
  if (file.empty()) return Usage("no save file named");
  std::error_code ec;
  if (std::filesystem::exists(file, ec)) {
    std::fprintf(stderr, "savegen: %s exists already; it is left as it is\n", file.c_str());
    return 1;
  }
  std::string error;
  if (!eng::Settings::Load(assets + "/settings.json", &error)) {
    std::fprintf(stderr, "savegen: cannot read the settings: %s\n", error.c_str());
    return 1;
  }
  std::shared_ptr<eng::PrefStore> store = eng::SqlitePrefStore::Open(file, &error);
  if (!store) {
    std::fprintf(stderr, "savegen: cannot open %s: %s\n", file.c_str(), error.c_str());
    return 1;
  }
  std::shared_ptr<eng::PrefStore> previous = eng::Prefs::Use(store);
  SmartPlayerPrefs::Init();
  {
    UserInfo profile;
    profile.Startup();
    if (stage > 0) profile.MaxStage = profile.NowStage = stage - 1;
    if (jackpot)
      for (int letter = 0; letter < 7; ++letter) profile.GiveJackpotLetter(letter, SaveMode::WithNextSave);
    profile.Save();
  }
  eng::Prefs::Save();
  eng::Prefs::Use(previous);
  return 0;
}
