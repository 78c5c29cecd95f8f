// The program itself on the scripts in tests/scenarios: pause and continue, a press held into the
// pause, the back key on the fail panel going home, an option switched off that is still off when
// the game starts again over the same save, the back key at the title (the exit question opens and
// closes; the options card closes first), a run in German, and the ad cards of the local ad
// service closed by a script: an interstitial, a rewarded video watched to its end and one skipped.
// The meta-game over a save kept between runs: the daily reward across the days of a profile's
// starts (a year end among them), the gift box, the jackpot of a save with all seven letters and
// the rating prompt.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine_temp_dir.h"
#include "program_run.h"

namespace {

using json = nlohmann::json;

using programrun::Outcome;

// Runs `ringsip --headless --script tests/scenarios/NAME.txt ARGS` and reads its JSON lines.
Outcome RunScript(const std::string& name, const std::string& args = "") {
  const std::string script = std::string(RINGSIP_SOURCE_ASSETS) + "/../tests/scenarios/" + name + ".txt";
  return programrun::RunScriptFile(script, args);
}

TEST(ScenarioFiles, PauseDuringPlayStopsTheGameAndContinueLetsItRunOn) {
  const Outcome r = RunScript("pause_continue");
  ASSERT_EQ(r.code, 0);
  const std::vector<json> d = r.Dumps();
  ASSERT_EQ(d.size(), 2u);
  EXPECT_EQ(d[0]["phase"], "game");
  EXPECT_EQ(d[0]["panels"]["pause"], true);
  EXPECT_EQ(d[0]["options"]["paused"], true);
  EXPECT_EQ(d[1]["phase"], "game");
  EXPECT_EQ(d[1]["panels"]["pause"], false);
  EXPECT_EQ(d[1]["options"]["paused"], false);
  EXPECT_EQ(d[1]["panels"]["hud"], true);
}

TEST(ScenarioFiles, AnOptionSwitchedOffStaysOffWhenTheGameStartsAgain) {
  engtest::TempDir dir;
  const std::string prefs = "--prefs " + (dir / "prefs.db");
  const Outcome first = RunScript("options_off", prefs);
  ASSERT_EQ(first.code, 0);
  ASSERT_EQ(first.Dumps().size(), 1u);
  EXPECT_EQ(first.Dumps()[0]["options"]["sound"], false);
  EXPECT_EQ(first.Dumps()[0]["panels"]["options"], false);

  const Outcome second = RunScript("options_after_restart", prefs);
  ASSERT_EQ(second.code, 0);
  ASSERT_EQ(second.Dumps().size(), 1u);
  EXPECT_EQ(second.Dumps()[0]["options"]["sound"], false);
  EXPECT_EQ(second.Dumps()[0]["options"]["vibration"], true);

  // Without the save file a start has the sound on.
  const Outcome fresh = RunScript("options_after_restart");
  ASSERT_EQ(fresh.code, 0);
  EXPECT_EQ(fresh.Dumps().at(0)["options"]["sound"], true);
}

TEST(ScenarioFiles, BackKeyAtTheTitleTogglesTheExitQuestionAndClosesTheOptionsCardFirst) {
  const Outcome r = RunScript("back_key_base");
  ASSERT_EQ(r.code, 0);
  const std::vector<json> d = r.Dumps();
  ASSERT_EQ(d.size(), 3u);
  EXPECT_EQ(d[0]["panels"]["exit"], true);
  EXPECT_EQ(d[0]["options"]["paused"], true);
  EXPECT_EQ(d[1]["panels"]["exit"], false);
  EXPECT_EQ(d[1]["options"]["paused"], false);
  // The options card was open: the back key shuts it and does not ask to quit.
  EXPECT_EQ(d[2]["panels"]["options"], false);
  EXPECT_EQ(d[2]["panels"]["exit"], false);
  EXPECT_EQ(d[2]["panels"]["title"], true);
}

TEST(ScenarioFiles, TheBackKeyOnTheFailPanelGoesHomeAndPlayStartsAgain) {
  const Outcome r = RunScript("fail_back_home");
  ASSERT_EQ(r.code, 0);
  const std::vector<json> d = r.Dumps();
  ASSERT_EQ(d.size(), 3u);
  ASSERT_EQ(d[0]["phase"], "fail");
  EXPECT_EQ(d[0]["panels"]["fail"], true);
  // Home: the title over the failed stage, nothing paid for the way back.
  EXPECT_EQ(d[1]["phase"], "title");
  EXPECT_EQ(d[1]["panels"]["fail"], false);
  EXPECT_EQ(d[1]["panels"]["title"], true);
  EXPECT_EQ(d[1]["profile"]["stage"], 1);
  EXPECT_EQ(d[1]["profile"]["gems"], d[0]["profile"]["gems"]);
  EXPECT_EQ(d[2]["phase"], "game");
  EXPECT_EQ(d[2]["panels"]["hud"], true);
}

TEST(ScenarioFiles, APressHeldIntoThePauseIsLetGoAndCountsAgainOnlyWhenPressedAgain) {
  const Outcome r = RunScript("pause_held_press");
  ASSERT_EQ(r.code, 0);
  const std::vector<json> d = r.Dumps();
  ASSERT_EQ(d.size(), 4u);
  const json drawnIn = d[0]["rings"][0]["arc"];
  ASSERT_LT(drawnIn.get<double>(), 360.0);
  EXPECT_EQ(d[0]["panels"]["pause"], true);
  EXPECT_EQ(d[0]["line"]["pressed"], false);
  // A second under the panel: nothing more drawn in, the line back at the avatar.
  EXPECT_EQ(d[1]["rings"][0]["arc"], drawnIn);
  EXPECT_EQ(d[1]["line"]["length"], 0.0);
  // Continued with the key still down: it does not count.
  EXPECT_EQ(d[2]["panels"]["pause"], false);
  EXPECT_EQ(d[2]["line"]["pressed"], false);
  EXPECT_EQ(d[2]["rings"][0]["arc"], drawnIn);
  // Let go and pressed again: play goes on.
  EXPECT_EQ(d[3]["line"]["pressed"], true);
  EXPECT_LT(d[3]["rings"][0]["arc"].get<double>(), drawnIn.get<double>());
}

TEST(ScenarioFiles, LangChoosesTheTextsOfTheRunWithoutSavingTheChoice) {
  struct Case {
    const char* lang;
    const char* code;
    const char* setting;  // the options card's heading
  } cases[] = {{"DE", "DE", "Einstellungen"}, {"de", "DE", "Einstellungen"}, {"en", "EN", "Settings"}};
  const std::string settingId = "12";  // the string id of the heading
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lang);
    const Outcome r = RunScript("options_card", std::string("--lang ") + c.lang);
    ASSERT_EQ(r.code, 0);
    const std::vector<json> d = r.Dumps();
    ASSERT_EQ(d.size(), 1u);
    const json& lang = d[0]["lang"];
    EXPECT_EQ(lang["code"], c.code);
    EXPECT_EQ(lang["texts"].value(settingId, std::string("(none)")), c.setting);
  }

  // A forced language leaves the saved choice as it was: the next run without --lang is English
  // (it is the profile's second start, which opens the daily reward of day 1 first).
  engtest::TempDir dir;
  const std::string prefs = "--prefs " + (dir / "prefs.db");
  ASSERT_EQ(RunScript("options_card", "--lang DE " + prefs).code, 0);
  const Outcome after = RunScript("options_card_second_start", prefs);
  ASSERT_EQ(after.code, 0);
  EXPECT_EQ(after.Dumps().at(0)["lang"]["code"], "EN");
}

// The game service's screens as a script sees them: the empty leaderboard (no row of 0), the row a
// cleared stage sets, and the achievements with their names, how they are earned and their medals,
// in the language of the run.
TEST(ScenarioFiles, ServiceScreensShowTheirRowsAndTheEmptyState) {
  const struct {
    const char* lang;
    const char* youName;
    const char* firstName;
    const char* summaryStart;
  } cases[] = {{"en", "You", "First Find", "Unlocked"}, {"ru", "Вы", "Первая находка", "Получено"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lang);
    const Outcome r = RunScript("service_screens", std::string("--lang ") + c.lang);
    ASSERT_EQ(r.code, 0);
    const std::vector<json> d = r.Dumps();
    ASSERT_EQ(d.size(), 4u);
    const json& empty = d[0]["gameservice"];
    EXPECT_EQ(empty["screen"], "leaderboard");
    EXPECT_EQ(empty["empty"], true);
    EXPECT_TRUE(empty["rows"].empty());
    const json& board = d[1]["gameservice"];
    EXPECT_EQ(board["empty"], false);
    ASSERT_EQ(board["rows"].size(), 1u);
    EXPECT_EQ(board["rows"][0]["rank"], "1");
    EXPECT_EQ(board["rows"][0]["who"], c.youName);
    // The best score the second result reported: the first stage's.
    EXPECT_EQ(board["rows"][0]["score"], "30");
    const json& ach = d[2]["gameservice"];
    EXPECT_EQ(ach["screen"], "achievements");
    EXPECT_EQ(ach["page"], 1);
    EXPECT_EQ(ach["pages"], 5);
    EXPECT_EQ(ach["summary"].get<std::string>().rfind(c.summaryStart, 0), 0u) << ach["summary"];
    ASSERT_EQ(ach["rows"].size(), 7u);
    EXPECT_EQ(ach["rows"][0]["name"], c.firstName);
    EXPECT_EQ(ach["rows"][0]["icon"], "ach_first_collection");
    EXPECT_EQ(ach["rows"][0]["completed"], true) << "the first stages win a collectible";
    for (const json& row : ach["rows"]) EXPECT_FALSE(row["how"].get<std::string>().empty()) << row;
    EXPECT_EQ(d[3]["gameservice"]["page"], 2);
  }
}

TEST(ScenarioFiles, AnUnknownLanguageCodeIsRefused) {
  for (const char* bad : {"XX", "GB", "deu"}) {
    const Outcome r = RunScript("options_card", std::string("--lang ") + bad);
    EXPECT_EQ(r.code, 2) << bad;
    EXPECT_TRUE(r.lines.empty()) << bad;
  }
}

TEST(ScenarioFiles, AWatchedRewardedVideoPaysOnceAndASkippedOneNothing) {
  const Outcome r = RunScript("rewarded_video");
  ASSERT_EQ(r.code, 0);
  const std::vector<json> d = r.Dumps();
  ASSERT_EQ(d.size(), 4u);
  // No gems left (the script spent the ten a fresh profile starts with): an interstitial pays the
  // first ticket with four; game time stands still
  // under it and its close button works after three seconds.
  EXPECT_EQ(d[0]["ads"]["card"], "interstitial");
  EXPECT_EQ(d[0]["ads"]["canClose"], true);
  EXPECT_EQ(d[0]["ads"]["paused"], true);
  EXPECT_EQ(d[0]["profile"]["gems"], 4);
  // The cards show the game's own promotions in turn: the album first, then the avatars.
  EXPECT_EQ(d[0]["ads"]["promotion"], "album");
  EXPECT_EQ(d[1]["ads"]["promotion"], "avatars");
  // The offer is gone as soon as it is taken; the bar fills while the video plays.
  const json& watching = d[1];
  EXPECT_EQ(watching["phase"], "clear");
  EXPECT_EQ(watching["ads"]["card"], "rewarded");
  EXPECT_EQ(watching["result"]["video"], false);
  EXPECT_GT(watching["ads"]["progress"].get<double>(), 0.0);
  EXPECT_LT(watching["ads"]["progress"].get<double>(), 0.2);
  const int stars = watching["result"]["stars"].get<int>();
  EXPECT_EQ(watching["result"]["videoGems"], std::to_string(stars * 5));
  // Watched to the end: five gems per star, in one step, and nothing more until the next stage.
  const json& paid = d[2];
  EXPECT_EQ(paid["ads"]["card"], "none");
  EXPECT_EQ(paid["ads"]["paused"], false);
  EXPECT_EQ(paid["profile"]["gems"].get<int>(), watching["profile"]["gems"].get<int>() + stars * 5);
  // Lines from the first tap on the offer on: the gems the profile reports until the next stage,
  // and whether any profile line follows the second tap on the offer.
  std::vector<int> gemsAfterOffer;
  int offers = 0;
  bool profileAfterSecondOffer = false, sawSkip = false;
  for (const json& j : r.lines) {
    const std::string type = j.value("type", "");
    if (type == "command" && j["text"] == "tap result.video") ++offers;
    if (type == "command" && j["text"] == "tap result.next") gemsAfterOffer.push_back(-1);  // the next stage
    if (type == "profile" && offers == 1 && (gemsAfterOffer.empty() || gemsAfterOffer.back() != -1))
      gemsAfterOffer.push_back(j["gems"].get<int>());
    if (type == "profile" && offers == 2) profileAfterSecondOffer = true;
    if (type == "log" && j["text"] == "LocalAds: rewarded video skipped") sawSkip = true;
  }
  EXPECT_EQ(gemsAfterOffer, (std::vector<int>{paid["profile"]["gems"].get<int>(), -1}));
  // Skipped on the next result: the offer is used up and nothing is paid.
  const json& skipped = d[3];
  EXPECT_EQ(skipped["phase"], "clear");
  EXPECT_EQ(skipped["profile"]["stage"], 1);
  EXPECT_EQ(skipped["result"]["video"], false);
  EXPECT_EQ(skipped["ads"]["card"], "none");
  EXPECT_TRUE(sawSkip);
  EXPECT_FALSE(profileAfterSecondOffer);
}

}  // namespace

namespace {

std::vector<std::string> PanelLines(const Outcome& r) {
  std::vector<std::string> out;
  for (const json& j : r.lines)
    if (j.value("type", "") == "panel")
      out.push_back(j["name"].get<std::string>() + (j["shown"].get<bool>() ? "+" : "-"));
  return out;
}

int LogLines(const Outcome& r, const std::string& text) {
  int n = 0;
  for (const json& j : r.lines) n += j.value("type", "") == "log" && j.value("text", "") == text;
  return n;
}

}  // namespace

TEST(ScenarioFiles, TheStoresVideoComesOnceInTenMinutesAlsoAfterARestart) {
  engtest::TempDir dir;
  const std::string prefs = "--prefs " + (dir / "prefs.db");
  const Outcome first = RunScript("store_video", prefs + " --clock 2024-06-01T12:00:00");
  ASSERT_EQ(first.code, 0);
  EXPECT_EQ(LogLines(first, "LocalAds: rewarded video skipped"), 1);  // the second press asks nothing
  ASSERT_EQ(first.Dumps().size(), 1u);
  EXPECT_EQ(first.Dumps()[0]["store"]["tab"], "bonus");
  EXPECT_EQ(first.Dumps()[0]["store"]["wait"], "09:59");

  // Four minutes later, the program started again over the same save (the profile's second start,
  // which opens the daily reward of day 1 first).
  const Outcome second = RunScript("store_video_second_start", prefs + " --clock 2024-06-01T12:04:00");
  ASSERT_EQ(second.code, 0);
  EXPECT_EQ(LogLines(second, "LocalAds: rewarded video skipped"), 0);
  ASSERT_EQ(second.Dumps().size(), 1u);
  EXPECT_EQ(second.Dumps()[0]["store"]["wait"], "05:59");

  // Past the wait: the video comes again.
  const Outcome third = RunScript("store_video", prefs + " --clock 2024-06-01T12:11:00");
  ASSERT_EQ(third.code, 0);
  EXPECT_EQ(LogLines(third, "LocalAds: rewarded video skipped"), 1);
}

TEST(ScenarioFiles, TheMetaGamesPanelsOpenFromTheTitleTheHeaderAndTheStore) {
  const Outcome r = RunScript("meta_panels");
  ASSERT_EQ(r.code, 0);
  const std::vector<std::string> want = {
      "title+",      "avatar+", "popup+",     "popup-",       "avatar-", "collection+", "collection-", "store+",
      "popup+",      "popup-",  "avatar+",    "avatar-",      "store-"};
  EXPECT_EQ(PanelLines(r), want);
  const std::vector<json> d = r.Dumps();
  ASSERT_EQ(d.size(), 2u);
  EXPECT_EQ(d[0]["avatars"][0], "use");
  EXPECT_EQ(d[0]["avatars"][1], "locked");
  EXPECT_EQ(d[1]["collection"]["count"], "0/100");
  EXPECT_TRUE(d[1]["collection"]["open"].empty());
}

// ---------------- the daily reward, the gift box, the jackpot and the rating prompt ----------------

#include "core/SmartPlayerPrefs.h"
#include "core/UserInfo.h"
#include "engine/Prefs.h"
#include "engine/Settings.h"
#include "engine/SqlitePrefStore.h"

namespace {

struct DailyStart {
  const char* script;
  const char* clock;
  bool panel;    // the daily reward comes up at this start
  int day;       // the day the panel counts (0: none)
  int dayCount;  // "dayCount" after the start
  int gems, coins;  // the profile at the end
};

// The first dump of a run.
json FirstDump(const Outcome& r) { return r.Dumps().front(); }

int PanelShows(const Outcome& r, const std::string& name) {
  int n = 0;
  for (const json& j : r.lines)
    n += j.value("type", "") == "panel" && j["name"] == name && j["shown"].get<bool>();
  return n;
}


}  // namespace

TEST(ScenarioFiles, TheDailyRewardCountsNewDaysOfTheYearFromTheSecondStartOnForFiveDays) {
  engtest::TempDir dir;
  const std::string prefs = "--prefs " + (dir / "prefs.db");
  const DailyStart starts[] = {
      // The very first start sets ten gems and counts no day.
      {"daily_nothing", "2024-06-01T12:00:00", false, 0, 0, 10, 0},
      // The second start, on the same calendar day, is day 1: five gems on opening.
      {"daily_close", "2024-06-01T13:00:00", true, 1, 1, 15, 0},
      // Once more that day: nothing.
      {"daily_nothing", "2024-06-01T20:00:00", false, 0, 1, 15, 0},
      // Day 2 with the video watched: its coin twice.
      {"daily_video", "2024-06-02T09:00:00", true, 2, 2, 15, 2},
      // The last day of a leap year (day 366), then the first of the next: two new days.
      {"daily_close", "2024-12-31T23:59:00", true, 3, 3, 25, 2},
      {"daily_close", "2025-01-01T00:01:00", true, 4, 4, 25, 4},
      // A year later on the same day of the year as the last counted one: not a new day.
      {"daily_nothing", "2026-01-01T10:00:00", false, 0, 4, 25, 4},
      // Day 5 with the video: ten gems and two coins, twice.
      {"daily_video", "2026-01-02T10:00:00", true, 5, 5, 45, 8},
      // A sixth day is counted and pays nothing.
      {"daily_nothing", "2026-01-03T10:00:00", false, 6, 6, 45, 8},
  };
  for (const DailyStart& s : starts) {
    SCOPED_TRACE(std::string(s.script) + " at " + s.clock);
    const Outcome r = RunScript(s.script, prefs + " --clock " + s.clock);
    ASSERT_EQ(r.code, 0);
    ASSERT_FALSE(r.Dumps().empty());
    const json opened = FirstDump(r);
    EXPECT_EQ(opened["panels"]["daily"], s.panel);
    EXPECT_EQ(opened["daily"]["first"], true);
    EXPECT_EQ(opened["daily"]["dayCount"], s.dayCount);
    EXPECT_EQ(opened["daily"]["day"], s.day);
    EXPECT_EQ(PanelShows(r, "daily"), s.panel ? 1 : 0);
    const json last = r.Dumps().back();
    EXPECT_EQ(last["panels"]["daily"], false);
    EXPECT_EQ(last["panels"]["title"], true);
    EXPECT_EQ(last["profile"]["gems"], s.gems);
    EXPECT_EQ(last["profile"]["coins"], s.coins);
    if (s.panel) {
      // Paid on opening, before anything is tapped; the video pays the same once more.
      const bool video = std::string(s.script) == "daily_video";
      const int gemsPaid = s.gems - opened["profile"]["gems"].get<int>();
      const int coinsPaid = s.coins - opened["profile"]["coins"].get<int>();
      EXPECT_EQ(gemsPaid > 0 || coinsPaid > 0, video);
      EXPECT_EQ(LogLines(r, "LocalAds: rewarded video finished"), video ? 1 : 0);
    }
  }
}

TEST(ScenarioFiles, TheGiftBoxTappedPaysItsRewardForAWatchedVideoAndNothingWhenClosedOrLeft) {
  // Seed 11: the first stage start brings a box after 18.8 s; its reward is 20 gems.
  const Outcome watched = RunScript("gift_box_video", "--seed 11");
  ASSERT_EQ(watched.code, 0);
  const std::vector<json> d = watched.Dumps();
  ASSERT_EQ(d.size(), 4u);
  EXPECT_EQ(d[0]["gift"]["state"], "waiting");
  EXPECT_EQ(d[0]["panels"]["gift"], false);
  EXPECT_EQ(d[1]["gift"]["state"], "shown");
  EXPECT_EQ(d[1]["panels"]["gift"], true);
  // Tapped: the window with the reward on offer; the box's timer stands still.
  EXPECT_EQ(d[2]["gift"]["state"], "open");
  EXPECT_EQ(d[2]["gift"]["reward"], 0);
  EXPECT_EQ(d[2]["panels"]["giftwindow"], true);
  EXPECT_EQ(d[2]["panels"]["gift"], false);
  EXPECT_EQ(d[3]["gift"]["state"], "none");
  EXPECT_EQ(d[3]["panels"]["giftwindow"], false);
  EXPECT_EQ(d[3]["profile"]["gems"].get<int>(), d[2]["profile"]["gems"].get<int>() + 20);
  EXPECT_EQ(d[3]["phase"], "game");

  // The window left open for ten seconds stays; closed, it pays nothing.
  const Outcome closed = RunScript("gift_box_closed", "--seed 11");
  ASSERT_EQ(closed.code, 0);
  const std::vector<json> c = closed.Dumps();
  ASSERT_EQ(c.size(), 2u);
  EXPECT_EQ(c[0]["panels"]["giftwindow"], true);
  EXPECT_EQ(c[1]["panels"]["giftwindow"], false);
  EXPECT_EQ(c[1]["gift"]["state"], "none");
  EXPECT_EQ(c[1]["profile"]["gems"], c[0]["profile"]["gems"]);
  EXPECT_EQ(LogLines(closed, "LocalAds: showing the rewarded video"), 0);

  // Never tapped, the box goes away after 7.5 s in sight.
  const Outcome left = RunScript("gift_box_left", "--seed 11");
  ASSERT_EQ(left.code, 0);
  const std::vector<json> l = left.Dumps();
  ASSERT_EQ(l.size(), 2u);
  EXPECT_EQ(l[0]["panels"]["gift"], true);
  EXPECT_EQ(l[1]["panels"]["gift"], false);
  EXPECT_EQ(l[1]["gift"]["state"], "none");
  EXPECT_EQ(l[1]["profile"]["gems"], l[0]["profile"]["gems"]);
  EXPECT_EQ(PanelShows(left, "giftwindow"), 0);
}

TEST(ScenarioFiles, AllSevenLettersAtAStageStartPayTheJackpotOnceAndTheSaveKeepsIt) {
  engtest::TempDir dir;
  const std::string path = dir / "prefs.db";
  programrun::SaveWithAllLetters(path);
  const Outcome r = RunScript("jackpot_paid", "--prefs " + path);
  ASSERT_EQ(r.code, 0);
  const std::vector<json> d = r.Dumps();
  ASSERT_EQ(d.size(), 4u);
  // A second into play: the panel is up, play paused, the back key locked.
  const json& opened = d[0];
  EXPECT_EQ(opened["panels"]["jackpot"], true);
  EXPECT_EQ(opened["profile"]["jackpot"], 127);
  EXPECT_EQ(opened["options"]["paused"], true);
  EXPECT_EQ(opened["jackpot"]["inputEnable"], false);
  EXPECT_EQ(opened["jackpot"]["shows"], 0) << "the jackpot is counted with its payout";
  const int gems = opened["profile"]["gems"].get<int>();
  EXPECT_EQ(gems, 9);  // ten from the first start, one for the stage
  // The back key pressed then did nothing; the count runs, the header's gems along with it.
  const json& counting = d[1];
  EXPECT_EQ(counting["panels"]["jackpot"], true);
  EXPECT_EQ(counting["jackpot"]["countUp"], true);
  EXPECT_GT(counting["profile"]["gems"].get<int>(), gems);
  EXPECT_LT(counting["profile"]["gems"].get<int>(), gems + 300);
  // Counted up: 300 gems, no letters, the return button.
  const json& done = d[2];
  EXPECT_EQ(done["jackpot"]["countUp"], false);
  EXPECT_EQ(done["jackpot"]["returnButton"], true);
  EXPECT_EQ(done["profile"]["gems"], gems + 300);
  EXPECT_EQ(done["profile"]["jackpot"], 0);
  EXPECT_EQ(done["jackpot"]["shows"], 1);
  int reported = 0;
  for (const json& j : r.lines)
    reported += j.value("type", "") == "analytics" && j.value("event", "") == "jackpot" && j["params"]["level"] == 0;
  EXPECT_EQ(reported, 1);
  // Back in play.
  EXPECT_EQ(d[3]["panels"]["jackpot"], false);
  EXPECT_EQ(d[3]["options"]["paused"], false);
  EXPECT_EQ(d[3]["phase"], "game");
  EXPECT_EQ(PanelShows(r, "jackpot"), 1);

  // Started again over the save (its second start: day 1 of the daily reward): the gems are kept,
  // the letters gone, and no jackpot at the next stage start.
  const Outcome again = RunScript("daily_close", "--prefs " + path);
  ASSERT_EQ(again.code, 0);
  EXPECT_EQ(FirstDump(again)["profile"]["gems"], gems + 300 + 5);
  EXPECT_EQ(FirstDump(again)["profile"]["jackpot"], 0);
  EXPECT_EQ(FirstDump(again)["jackpot"]["shows"], 1);
}

TEST(ScenarioFiles, TheJackpotClosedDuringItsCountUpPaysTheRestAtOnce) {
  engtest::TempDir dir;
  const std::string path = dir / "prefs.db";
  programrun::SaveWithAllLetters(path);
  const Outcome r = RunScript("jackpot_closed_early", "--prefs " + path);
  ASSERT_EQ(r.code, 0);
  const std::vector<json> d = r.Dumps();
  ASSERT_EQ(d.size(), 2u);
  EXPECT_EQ(d[0]["jackpot"]["countUp"], true);
  EXPECT_LT(d[0]["profile"]["gems"].get<int>(), 9 + 300);
  EXPECT_EQ(d[1]["panels"]["jackpot"], false);
  EXPECT_EQ(d[1]["profile"]["gems"], 9 + 300);
  EXPECT_EQ(d[1]["profile"]["jackpot"], 0);
  EXPECT_EQ(d[1]["options"]["paused"], false);
}

TEST(ScenarioFiles, TheRatingPromptComesOnceAtTheNextStagePressFromStageIndexFourAndNeverOnTheWayHome) {
  const Outcome r = RunScript("rating_prompt");
  ASSERT_EQ(r.code, 0);
  const std::vector<json> d = r.Dumps();
  ASSERT_EQ(d.size(), 4u);
  // Moving on from stage index 3 asked nothing.
  EXPECT_EQ(d[0]["profile"]["stage"], 3);
  EXPECT_EQ(d[1]["profile"]["stage"], 4);
  EXPECT_EQ(d[1]["rating"]["asked"], false);
  // From stage index 4: the prompt over the result, the stage not advanced, the ticket paid.
  EXPECT_EQ(d[2]["panels"]["rating"], true);
  EXPECT_EQ(d[2]["panels"]["result"], true);
  EXPECT_EQ(d[2]["profile"]["stage"], 4);
  EXPECT_EQ(d[2]["rating"]["asked"], true);
  EXPECT_EQ(d[2]["profile"]["gems"].get<int>(), d[1]["profile"]["gems"].get<int>() - 1);
  // Declined: the next press moves on without a second ticket for the same move.
  EXPECT_EQ(d[3]["phase"], "game");
  EXPECT_EQ(d[3]["profile"]["stage"], 5);
  EXPECT_EQ(d[3]["profile"]["gems"], d[2]["profile"]["gems"]);
  EXPECT_TRUE(d[3]["rating"]["links"].empty());
  EXPECT_EQ(PanelShows(r, "rating"), 1);

  const Outcome home = RunScript("rating_home");
  ASSERT_EQ(home.code, 0);
  const std::vector<json> h = home.Dumps();
  ASSERT_EQ(h.size(), 3u);
  // Home from the result of stage index 4: no prompt; it comes at the next stage's next press.
  EXPECT_EQ(h[0]["panels"]["title"], true);
  EXPECT_EQ(h[0]["rating"]["asked"], false);
  EXPECT_EQ(h[1]["panels"]["rating"], true);
  EXPECT_EQ(h[1]["profile"]["stage"], 5);
  // Rating opens the store page through the device.
  EXPECT_EQ(h[2]["panels"]["rating"], false);
  EXPECT_EQ(h[2]["rating"]["links"], json::array({"market://details?id=com.quenmar.brisolet"}));
  EXPECT_EQ(PanelShows(home, "rating"), 1);
}
