// The program itself on the scripts in tests/scenarios: pause and continue, a press held into the
// pause, the back key on the fail panel going home, an option switched off that is still off when
// the game starts again over the same save, the back key at the title (the exit question opens and
// closes; the options card closes first), a run in German, and the ad cards of the local ad
// service closed by a script: an interstitial, a rewarded video watched to its end and one skipped.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine_temp_dir.h"

namespace {

using json = nlohmann::json;

struct Outcome {
  int code = -1;
  std::vector<json> lines;
  std::vector<json> Dumps() const {
    std::vector<json> d;
    for (const json& j : lines)
      if (j.value("type", "") == "dump") d.push_back(j);
    return d;
  }
};

// Runs `ringsip --headless --script tests/scenarios/NAME.txt ARGS` and reads its JSON lines.
Outcome RunScript(const std::string& name, const std::string& args = "") {
  const std::string script = std::string(RINGSIP_SOURCE_ASSETS) + "/../tests/scenarios/" + name + ".txt";
  const std::string cmd = std::string(RINGSIP_BINARY) + " --headless --script " + script + " --assets " +
                          RINGSIP_SOURCE_ASSETS + " " + args + " 2>/dev/null";
  Outcome r;
  FILE* p = ::popen(cmd.c_str(), "r");
  if (!p) return r;
  std::string out;
  char buf[4096];
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
  const int status = ::pclose(p);
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) {
    json j = json::parse(line, nullptr, false);
    if (!j.is_discarded()) r.lines.push_back(std::move(j));
  }
  return r;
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
