// Writes a save file as a player who got that far has it, through the profile's own operations
// over the game's settings: for scripts that start later in the game than a fresh profile.
//   savegen FILE [--assets DIR] [--stage N] [--jackpot] [--gems N] [--coins N] [--score N]
// --stage N: stage N (1-based) reached and up next; --jackpot: all seven jackpot letters held;
// --gems, --coins: the wallet holds that many; --score: the best score; --started DATE: the first
// start lies behind it and the daily reward of DATE (YYYY-MM-DDTHH:MM:SS) has been counted, so a
// start on that day shows no daily panel and keeps the wallet as written.
// The file must not exist yet. Exit code 0 when written, 2 for a bad command line, 1 otherwise.
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/SmartPlayerPrefs.h"
#include "core/UserInfo.h"
#include "ui/PanelDaily.h"
#include "engine/Clock.h"
#include "engine/Prefs.h"
#include "engine/Settings.h"
#include "engine/SqlitePrefStore.h"

#ifndef RINGSIP_SOURCE_ASSETS
#define RINGSIP_SOURCE_ASSETS "assets"
#endif

namespace {

int Usage(const char* why) {
  std::fprintf(stderr, "savegen: %s\nusage: savegen FILE [--assets DIR] [--stage N] [--jackpot] [--gems N] [--coins N] [--score N]\n              [--started DATE]\n", why);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string file, assets = RINGSIP_SOURCE_ASSETS;
  int stage = 0;
  bool jackpot = false;
  std::optional<int> gems, coins, score;
  std::optional<eng::DateTime> started;
  auto count = [&](int& i, std::optional<int>& out) {
    if (i + 1 >= argc) return false;
    const std::string_view v = argv[++i];
    int n = 0;
    auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
    if (ec != std::errc() || end != v.data() + v.size() || n < 0) return false;
    out = n;
    return true;
  };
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
    } else if (a == "--started" && i + 1 < argc) {
      started = eng::DateTime::ParseIso(argv[++i]);
      if (!started) return Usage("--started takes a date and time, YYYY-MM-DDTHH:MM:SS");
    } else if (a == "--gems" || a == "--coins" || a == "--score") {
      if (!count(i, a == "--gems" ? gems : a == "--coins" ? coins : score))
        return Usage((std::string(a) + " takes a count from 0").c_str());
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
    if (gems) profile.SetGems(*gems, SaveMode::WithNextSave);
    if (coins) profile.CreditCoins(*coins - profile.CashCount, SaveMode::WithNextSave);
    if (score) profile.HighScore = *score;
    profile.Save();
  }
  if (started) {
    eng::Prefs::SetInt(PanelDaily::FirstKey, 1);
    eng::Prefs::SetInt(PanelDaily::TodayKey, PanelDaily::DayOfYear(*started));
  }
  eng::Prefs::Save();
  eng::Prefs::Use(previous);
  return 0;
}
