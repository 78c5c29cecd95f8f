// The scenario runner driving the whole main scene headless: a stage from the title through a
// failure, a continue, the clear and its result to the next stage and home, with the events in
// the order they happen; the count-down with its warning colour and its time-over; the back key
// reaching the top of the stack, the pause and the exit question; the option switches; scripts that stop with exit code 2 (bad lines, buttons that are
// not there to tap); the same script giving the same lines; a missing string table; a save at the
// largest values.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "harness/ScenarioRunner.h"
#include "core_test_support.h"
#include "core/SmartPlayerPrefs.h"
#include "engine/Prefs.h"
#include "engine/Resources.h"
#include "engine/Settings.h"
#include "engine/SqlitePrefStore.h"
#include "engine_temp_dir.h"
#include "ui/PanelDaily.h"
#include "ui/PanelRating.h"
#include "ui/RewardFlights.h"

using nlohmann::json;

namespace {

// Stage lines: type, time limit, reward count, rings, three colours, enemy lines, three arc lists,
// pickups.
// Two very long arcs: holding from the start runs the straw into the one over the straw.
const std::string kArcStage = "0,0,,1,FF9F43,2EE6C5,8C9EFF,1,2_4L0D1S60A_4L0D1S240A,,,0";
// One ring and nothing in the way.
const std::string kPlainStage = "0,0,,1,8C9EFF,2EE6C5,FF9F43,0,,,,0";
// 90 seconds, one ring, no arcs.
const std::string kTimedStage = "0,90,,1,F178D8,3DDCFF,C5E45A,0,,,,0";

struct Outcome {
  int code = -1;
  std::string out, err;
  std::vector<json> lines;

  std::vector<json> Of(const std::string& type) const {
    std::vector<json> r;
    for (const json& j : lines)
      if (j.value("type", "") == type) r.push_back(j);
    return r;
  }
  // One field of every event of a type, in order.
  std::vector<std::string> Values(const std::string& type, const std::string& key) const {
    std::vector<std::string> r;
    for (const json& j : Of(type)) r.push_back(j[key].is_string() ? j[key].get<std::string>() : j[key].dump());
    return r;
  }
  bool HasLog(const std::string& text) const {
    for (const json& j : Of("log"))
      if (j["text"] == text) return true;
    return false;
  }
  // The first event of `type` whose `key` is `value`, or null.
  const json* Find(const std::string& type, const std::string& key, const json& value) const {
    for (const json& j : lines)
      if (j.value("type", "") == type && j.contains(key) && j[key] == value) return &j;
    return nullptr;
  }
  std::vector<json> Dumps() const { return Of("dump"); }
};

class ScenarioRunnerTest : public ::testing::Test {
 protected:
  ScenarioRunnerTest() : savedRoot_(eng::Resources::Root()) {
    const std::string source = RINGSIP_SOURCE_ASSETS;
    std::filesystem::copy_file(source + "/settings.json", assets_ / "settings.json");
    std::filesystem::copy(source + "/lang", assets_ / "lang", std::filesystem::copy_options::recursive);
  }
  ~ScenarioRunnerTest() override { eng::Resources::SetRoot(savedRoot_); }

  void Stages(const std::vector<std::string>& lines) const {
    for (size_t i = 0; i < lines.size(); ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "level/%03zu", i + 1);
      assets_.Write(name, lines[i] + "\n");
    }
  }

  Outcome Play(const std::string& script, uint64_t seed = 1) const {
    ringsip::ScenarioOptions o;
    o.launch.assets = assets_.path();
    o.launch.seed = seed;
    o.scene.field.soundSampleRate = 8000;
    std::ostringstream out, err;
    Outcome r;
    r.code = ringsip::RunScenario(script, o, out, err);
    r.out = out.str();
    r.err = err.str();
    std::istringstream in(r.out);
    for (std::string line; std::getline(in, line);) {
      json j = json::parse(line, nullptr, false);
      EXPECT_FALSE(j.is_discarded()) << "not JSON: " << line;
      if (!j.is_discarded()) r.lines.push_back(std::move(j));
    }
    return r;
  }

  coretest::FoundationEnv env_;
  engtest::TempDir assets_;
  std::string savedRoot_;
};

// ---------------- a whole cycle ----------------

// title -> play -> fail (held into an arc) -> continue -> clear (auto-player) -> result -> next
// stage -> fail -> home -> title (once the fail panel has shrunk away) -> play again.
const char* kCycle = R"(# the whole cycle
wait 0.5
tap title.play
press
wait 1
release
wait 1.5
tap fail.continue
autoplay 20
wait 3
dump
tap result.next
wait 0.5
press
wait 1
release
wait 1.5
tap fail.home
dump
wait 0.6
tap title.play
dump
)";

TEST_F(ScenarioRunnerTest, TitlePlayFailContinueClearResultNextStageHome) {
  Stages({kArcStage, kArcStage, kPlainStage});
  const Outcome r = Play(kCycle);
  ASSERT_EQ(r.code, ringsip::kScenarioOk) << r.err << r.out;
  EXPECT_EQ(r.lines.back()["type"], "end");

  EXPECT_EQ(r.Values("phase", "value"),
            (std::vector<std::string>{"title", "game", "fail", "game", "clear", "game", "fail", "title", "game"}));
  EXPECT_EQ(r.Values("notify", "name"),
            (std::vector<std::string>{"NotifyEnemyHit", "NotifyStageClear", "NotifyEnemyHit"}));
  EXPECT_EQ(r.Values("analytics", "event"),
            (std::vector<std::string>{"level_start", "level_fail", "level_complete", "level_start", "level_fail",
                                      "level_start"}));
  for (const char* log : {"GameStart", "GameContinue", "NextStage"}) EXPECT_TRUE(r.HasLog(log)) << log;
  // The failure count starts again after a clear.
  int firstFails = 0;
  for (const json& j : r.Of("log")) firstFails += j["text"] == "Failcount(inEnmeyHit) : 1";
  EXPECT_EQ(firstFails, 2);

  // Each notification comes before what the conductor makes of it.
  auto index = [&](const json* j) { return j ? j - r.lines.data() : -1; };
  const json* hit = r.Find("notify", "name", "NotifyEnemyHit");
  const json* failPhase = r.Find("phase", "value", "fail");
  ASSERT_TRUE(hit && failPhase);
  EXPECT_LT(index(hit), index(failPhase));

  // The fail panel opens one second after the hit, with the failure sound at the hit.
  const json* failShown = r.Find("panel", "name", "fail");
  ASSERT_NE(failShown, nullptr);
  EXPECT_TRUE((*failShown)["shown"].get<bool>());
  EXPECT_NEAR((*failShown)["t"].get<double>() - (*hit)["t"].get<double>(), 1.0, 0.02);
  const json* failedSound = r.Find("sound", "name", "failed");
  ASSERT_NE(failedSound, nullptr);
  EXPECT_DOUBLE_EQ((*failedSound)["t"].get<double>(), (*hit)["t"].get<double>());
  EXPECT_NE(r.Find("sound", "name", "levelclear"), nullptr);

  // The gems as the profile reports them: the ten a fresh profile starts with, one for the first
  // ticket, three for the continue, two for the stars, one for the two-star award of the game
  // service, one for the next stage's ticket, one for the title's.
  std::vector<int> gems;
  for (const json& p : r.Of("profile"))
    if (gems.empty() || gems.back() != p["gems"].get<int>()) gems.push_back(p["gems"].get<int>());
  EXPECT_EQ(gems, (std::vector<int>{10, 9, 6, 8, 9, 8, 7}));

  const std::vector<json> dumps = r.Dumps();
  ASSERT_EQ(dumps.size(), 3u);
  // After the clear: one contact gives two stars, their two gems (and the award's one), and a score
  // of 20 counted up.
  const json& cleared = dumps[0];
  EXPECT_EQ(cleared["phase"], "clear");
  EXPECT_EQ(cleared["stage"]["contacts"], 1);
  EXPECT_EQ(cleared["result"]["stars"], 2);
  EXPECT_EQ(cleared["result"]["score"], "20");
  EXPECT_EQ(cleared["profile"]["gems"], 9);
  EXPECT_TRUE(cleared["rings"][0]["clear"].get<bool>());
  // Home after failing stage 2: the title over stage 2, the next-stage ticket paid.
  const json& home = dumps[1];
  EXPECT_EQ(home["phase"], "title");
  EXPECT_EQ(home["profile"]["stage"], 1);
  EXPECT_EQ(home["profile"]["gems"], 8);
  EXPECT_EQ(home["panels"]["title"], true);
  EXPECT_EQ(home["panels"]["fail"], true) << "still shrinking away";
  EXPECT_EQ(home["rings"][0]["arc"], 360.0);  // the stage reloaded whole
  // The title's play disc takes its gem ticket.
  const json& again = dumps[2];
  EXPECT_EQ(again["phase"], "game");
  EXPECT_EQ(again["panels"]["fail"], false);
  EXPECT_EQ(again["profile"]["gems"], 7);
  EXPECT_EQ(again["hud"]["level"], "002");
}

TEST_F(ScenarioRunnerTest, TheSameScriptAndSeedGiveTheSameLines) {
  Stages({kArcStage, kArcStage, kPlainStage});
  const Outcome a = Play(kCycle, 7), b = Play(kCycle, 7);
  ASSERT_EQ(a.code, 0) << a.err;
  EXPECT_EQ(a.out, b.out);
}

// ---------------- the count-down ----------------

TEST_F(ScenarioRunnerTest, CountDownTurnsToTheWarningColourAndEndsInOneTimeOver) {
  Stages({kTimedStage, kPlainStage});
  const Outcome r = Play(R"(tap title.play
dump
wait 60
dump
wait 10.5
dump
wait 21
dump
)");
  ASSERT_EQ(r.code, 0) << r.err;
  const std::vector<json> d = r.Dumps();
  ASSERT_EQ(d.size(), 4u);
  EXPECT_EQ(d[0]["hud"]["time"], "01:30");
  EXPECT_EQ(d[0]["hud"]["timeShown"], true);
  EXPECT_EQ(d[1]["hud"]["time"], "00:30");
  EXPECT_EQ(d[1]["hud"]["warning"], false);
  EXPECT_EQ(d[2]["hud"]["time"], "00:19");
  EXPECT_EQ(d[2]["hud"]["warning"], true);
  EXPECT_EQ(d[3]["phase"], "fail");
  EXPECT_EQ(d[3]["line"]["status"], "fail");
  EXPECT_EQ(r.Values("notify", "name"), std::vector<std::string>{"NotifyTimeOver"});
  EXPECT_TRUE(r.HasLog("Failcount(inTimeOver) : 1"));
}

TEST_F(ScenarioRunnerTest, UntimedStagesShowNoCountDown) {
  Stages({kPlainStage});
  const Outcome r = Play("tap title.play\nwait 5\ndump\n");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.Dumps().at(0)["hud"]["timeShown"], false);
  EXPECT_EQ(r.Dumps().at(0)["hud"]["counting"], false);
}

// ---------------- the back key ----------------

TEST_F(ScenarioRunnerTest, BackKeyIsIgnoredWhileTheFailPanelWaitsAndThenGoesHome) {
  Stages({kArcStage, kPlainStage});
  const Outcome r = Play(R"(tap title.play
press
wait 0.5
back
wait 1
dump
back
wait 1
dump
)");
  ASSERT_EQ(r.code, 0) << r.err;
  const std::vector<json> d = r.Dumps();
  ASSERT_EQ(d.size(), 2u);
  // The first press came while the panel was still waiting to open: it opened anyway.
  EXPECT_EQ(d[0]["panels"]["fail"], true);
  // The second reached the panel on top of the stack: home, as its home button goes.
  EXPECT_EQ(d[1]["panels"]["fail"], false);
  EXPECT_EQ(d[1]["panels"]["title"], true);
  EXPECT_EQ(d[1]["phase"], "title");
  EXPECT_EQ(r.Values("panel", "name"),
            (std::vector<std::string>{"title", "title", "hud", "hud", "fail", "title", "fail"}));
}

TEST_F(ScenarioRunnerTest, PauseHoldsTheCountDownAndTheBackKeyClosesItThenAsksToQuit) {
  Stages({kTimedStage, kPlainStage});
  const Outcome r = Play(R"(tap title.play
wait 2
tap header.pause
wait 5
dump
back
wait 0.1
dump
back
wait 0.6
dump
back
wait 0.6
dump
)");
  ASSERT_EQ(r.code, 0) << r.err;
  const std::vector<json> d = r.Dumps();
  ASSERT_EQ(d.size(), 4u);
  // Paused 1.7 s into the count-down: five seconds later it still shows 01:28.
  EXPECT_EQ(d[0]["panels"]["pause"], true);
  EXPECT_EQ(d[0]["options"]["paused"], true);
  EXPECT_EQ(d[0]["hud"]["time"], "01:28");
  // The back key closes the pause panel on top: play goes on.
  EXPECT_EQ(d[1]["panels"]["pause"], false);
  EXPECT_EQ(d[1]["options"]["paused"], false);
  EXPECT_EQ(d[1]["phase"], "game");
  // With no panel left, it opens the exit question (play stands still) and then closes it.
  EXPECT_EQ(d[2]["panels"]["exit"], true);
  EXPECT_EQ(d[2]["options"]["paused"], true);
  EXPECT_EQ(d[3]["panels"]["exit"], false);
  EXPECT_EQ(d[3]["options"]["paused"], false);
  EXPECT_EQ(d[3]["hud"]["time"], "01:27");
}

TEST_F(ScenarioRunnerTest, LosingFocusPausesPlayAndLetsGoOfTheLineButNotOnTheTitle) {
  Stages({kTimedStage, kPlainStage});
  const Outcome r = Play(R"(focus lost
wait 0.5
dump
tap title.play
wait 1
press
wait 0.5
focus lost
wait 5
dump
)");
  ASSERT_EQ(r.code, 0) << r.err;
  const std::vector<json> d = r.Dumps();
  ASSERT_EQ(d.size(), 2u);
  EXPECT_EQ(d[0]["phase"], "title");
  EXPECT_EQ(d[0]["panels"]["pause"], false);
  EXPECT_EQ(d[0]["options"]["paused"], false);
  // Held 0.5 s into play, 1.5 s into the count-down: the line is let go and the time stands still.
  EXPECT_EQ(d[1]["panels"]["pause"], true);
  EXPECT_EQ(d[1]["options"]["paused"], true);
  EXPECT_EQ(d[1]["line"]["pressed"], false);
  EXPECT_EQ(d[1]["hud"]["time"], "01:28");
  int shown = 0;
  for (const json& j : r.lines)
    if (j["type"] == "panel" && j["name"] == "pause" && j["shown"] == true) ++shown;
  EXPECT_EQ(shown, 1);
}

TEST_F(ScenarioRunnerTest, OptionSwitchesTakeEffectAtOnce) {
  Stages({kPlainStage});
  const Outcome r = Play(R"(tap title.option
wait 0.6
dump
tap option.sound
tap option.autouse
dump
tap option.close
wait 0.6
dump
)");
  ASSERT_EQ(r.code, 0) << r.err;
  const std::vector<json> d = r.Dumps();
  ASSERT_EQ(d.size(), 3u);
  EXPECT_EQ(d[0]["panels"]["options"], true);
  EXPECT_EQ(d[1]["options"]["sound"], !d[0]["options"]["sound"].get<bool>());
  EXPECT_EQ(d[1]["options"]["autoUse"], !d[0]["options"]["autoUse"].get<bool>());
  EXPECT_EQ(d[1]["options"]["vibration"], d[0]["options"]["vibration"]);
  EXPECT_EQ(d[2]["panels"]["options"], false);
}

// ---------------- scripts that stop ----------------

struct StopCase {
  const char* what;
  std::string script;
  int line;
  std::string reason;                   // part of the reason
  std::vector<std::string> tappable;    // for taps: names that must be offered
  std::vector<std::string> notOffered;  // and names that must not
};

TEST_F(ScenarioRunnerTest, CommandsThatCannotBeCarriedOutStopWithCode2) {
  Stages({kArcStage, kPlainStage});
  const StopCase cases[] = {
      {"unknown button", "wait 0.2\ntap nothing.here\ndump\n", 2, "no button \"nothing.here\"", {"title.play"}, {}},
      {"a panel that is not open", "tap fail.retry\ndump\n", 1, "no button \"fail.retry\"", {"title.play"}, {}},
      {"the title once play has started", "tap title.play\nwait 0.1\ntap title.play\n", 3, "\"title.play\"",
       {"play"}, {"title.play"}},
      {"the fail panel before its second has passed", "tap title.play\npress\nwait 0.6\ntap fail.continue\n", 4,
       "\"fail.continue\"", {}, {"fail.continue"}},
  };
  for (const StopCase& c : cases) {
    SCOPED_TRACE(c.what);
    const Outcome r = Play(c.script);
    EXPECT_EQ(r.code, ringsip::kScenarioBadScript);
    const std::vector<json> errors = r.Of("error");
    ASSERT_EQ(errors.size(), 1u) << r.out;
    EXPECT_EQ(errors[0]["line"], c.line);
    EXPECT_NE(errors[0]["reason"].get<std::string>().find(c.reason), std::string::npos) << errors[0]["reason"];
    const auto offered = errors[0]["tappable"].get<std::vector<std::string>>();
    for (const auto& n : c.tappable) EXPECT_NE(std::find(offered.begin(), offered.end(), n), offered.end()) << n;
    for (const auto& n : c.notOffered) EXPECT_EQ(std::find(offered.begin(), offered.end(), n), offered.end()) << n;
    EXPECT_TRUE(r.Dumps().empty()) << "nothing runs after the failed command";
    EXPECT_EQ(r.err.rfind("line " + std::to_string(c.line) + ": ", 0), 0u) << r.err;
  }
}

TEST_F(ScenarioRunnerTest, ALineThatIsNotUnderstoodStopsBeforeAnythingRuns) {
  Stages({kPlainStage});
  const struct {
    std::string script;
    int line;
    std::string reason;
  } cases[] = {
      {"wait 1\njump 2\n", 2, "unknown command \"jump\""},
      {"# a comment\n\nwait soon\n", 3, "\"soon\" is not a number of seconds"},
      {"step 0\n", 1, "step must be above 0 and at most 1 second"},
      {"tap\n", 1, "tap takes one button name"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    const Outcome r = Play(c.script);
    EXPECT_EQ(r.code, ringsip::kScenarioBadScript);
    EXPECT_EQ(r.err, "line " + std::to_string(c.line) + ": " + c.reason + "\n");
    ASSERT_EQ(r.lines.size(), 1u) << "only the error line: " << r.out;
    EXPECT_EQ(r.lines[0]["type"], "error");
    EXPECT_EQ(r.lines[0]["line"], c.line);
  }
}

// ---------------- bad assets ----------------

TEST_F(ScenarioRunnerTest, WithoutStringTablesLabelsStayBlankWithOneLogLineAndPlayGoesOn) {
  Stages({kPlainStage});
  std::filesystem::remove_all(assets_ / "lang");
  const Outcome r = Play("tap title.play\nautoplay 10\ndump\n");
  ASSERT_EQ(r.code, 0) << r.err;
  int errors = 0;
  for (const json& j : r.Of("log")) errors += j["level"] == "error";
  EXPECT_EQ(errors, 1) << r.out;
  EXPECT_EQ(r.Dumps().at(0)["phase"], "clear");
}

// What start-up says about the save file comes out as log lines like everything else.
TEST_F(ScenarioRunnerTest, StartUpLinesAboutTheSaveFileArePrinted) {
  Stages({kPlainStage});
  engtest::TempDir data;
  const std::string damaged = data.Write("prefs.db", std::string(3000, 'g'));
  struct Case {
    const char* name;
    std::string prefs;
    std::string fragment;
  } cases[] = {
      {"damaged file moved aside", damaged, "Preference file " + damaged + " is damaged"},
      {"kept in memory only", data / "no/such/folder/prefs.db", "Preferences kept in memory only"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ringsip::ScenarioOptions o;
    o.launch.assets = assets_.path();
    o.launch.prefsPath = c.prefs;
    o.scene.field.soundSampleRate = 8000;
    std::ostringstream out, err;
    ASSERT_EQ(ringsip::RunScenario("wait 0.1\n", o, out, err), 0) << err.str();
    int found = 0;
    std::istringstream in(out.str());
    for (std::string line; std::getline(in, line);) {
      const json j = json::parse(line, nullptr, false);
      if (j.value("type", "") == "log" && j.value("text", "").find(c.fragment) != std::string::npos) ++found;
    }
    EXPECT_EQ(found, 1) << out.str().substr(0, 600);
  }
}

// A save at the largest values, each with valid companions (an edited or foreign save): the stage
// beyond the two loaded ones becomes the last with one log line, and a ticket, a clear with its
// star gems and reward, the result's count and the next stage all hold at the largest int instead
// of wrapping to negative numbers.
TEST_F(ScenarioRunnerTest, ASaveAtTheLargestValuesPlaysWithoutWrapping) {
  constexpr int kMax = std::numeric_limits<int>::max();
  Stages({kPlainStage, kPlainStage});
  engtest::TempDir data;
  const std::string path = data / "prefs.db";
  ringsip::ScenarioOptions o;
  o.launch.clock = eng::DateTime{2024, 6, 1, 12, 0, 0};
  {
    std::string err;
    ASSERT_TRUE(eng::Settings::Load(assets_ / "settings.json", &err)) << err;
    SmartPlayerPrefs::ResetForTests();
    auto store = eng::SqlitePrefStore::Open(path, &err);
    ASSERT_TRUE(store) << err;
    auto before = eng::Prefs::Use(store);
    for (const char* key : {"GemCount", "CashCount", "HighScore", "NowStage", "MaxStage", "itm0", "itm1", "itm2", "itm3"})
      SmartPlayerPrefs::SetInt(key, kMax);
    // A later start on the scenario's day: no first-start gems, no daily reward, no rating prompt.
    eng::Prefs::SetInt(PanelDaily::FirstKey, 1);
    eng::Prefs::SetInt(PanelDaily::TodayKey, PanelDaily::DayOfYear(*o.launch.clock));
    eng::Prefs::SetInt(PanelRating::RatingKey, 1);
    eng::Prefs::Use(before);
    SmartPlayerPrefs::ResetForTests();
  }
  o.launch.assets = assets_.path();
  o.launch.prefsPath = path;
  o.scene.field.soundSampleRate = 8000;
  std::ostringstream out, err;
  ASSERT_EQ(ringsip::RunScenario("wait 0.5\ntap title.play\nautoplay 20\nwait 3\ndump\ntap result.next\nwait 1\n", o,
                                 out, err),
            0)
      << err.str();
  int repaired = 0, profiles = 0;
  std::vector<json> dumps;
  std::istringstream in(out.str());
  for (std::string line; std::getline(in, line);) {
    const json j = json::parse(line, nullptr, false);
    const std::string type = j.value("type", "");
    if (type == "log" && j["text"] == "Profile: NowStage 2147483647 is out of range, loaded as 1") ++repaired;
    if (type == "dump") dumps.push_back(j);
    if (type != "profile") continue;
    ++profiles;
    EXPECT_EQ(j["stage"], 1) << line;
    for (const char* key : {"gems", "coins", "highScore", "score"}) EXPECT_GE(j[key].get<int>(), 0) << key << ": " << line;
    for (const json& n : j["items"]) EXPECT_EQ(n.get<int>(), kMax) << line;
  }
  EXPECT_EQ(repaired, 1);
  EXPECT_GT(profiles, 2);
  ASSERT_EQ(dumps.size(), 1u);
  EXPECT_EQ(dumps[0]["phase"], "clear");
  EXPECT_EQ(dumps[0]["profile"]["gems"], kMax) << "a ticket paid, then three star gems and the video offer";
  EXPECT_EQ(dumps[0]["profile"]["score"], 130);
  EXPECT_EQ(dumps[0]["result"]["score"], "130") << "the count has ended";
}

TEST_F(ScenarioRunnerTest, AssetsWithoutStagesDoNotStart) {
  const Outcome r = Play("dump\n");
  EXPECT_EQ(r.code, ringsip::kScenarioSetupFailed);
  EXPECT_NE(r.err.find("no stages"), std::string::npos) << r.err;
}


// ---------------- the result and fail cards, frame by frame ----------------

// A dump on every frame for `seconds`.
std::string DumpEveryFrame(double seconds) {
  std::string script;
  for (int i = static_cast<int>(seconds * 60); i > 0; --i) script += "dump\nwait 0.01667\n";
  return script;
}

struct CardCase {
  const char* what;
  std::string stage;
  std::string script;
  const char* panel;    // the dump's field for the card
  const char* heading;  // in English
};

class CardGrowTest : public ScenarioRunnerTest, public ::testing::WithParamInterface<CardCase> {};

// The card grows from nothing past its size, back under it and settles, and on no frame does any
// of it leave the screen or reach under the header or over the banner.
TEST_P(CardGrowTest, EveryFrameOfTheGrowStaysOnTheScreenUnderTheHeader) {
  const CardCase& c = GetParam();
  Stages({c.stage, kPlainStage});
  const Outcome r = Play("tap title.play\n" + c.script + DumpEveryFrame(4.5));
  ASSERT_EQ(r.code, 0) << r.err;
  std::vector<json> frames;
  for (const json& d : r.Dumps())
    if (d.contains(c.panel)) frames.push_back(d[c.panel]);
  ASSERT_GT(frames.size(), 40u) << "the card came up and settled";
  float top = 0, dipAfterTop = 2;
  for (const json& f : frames) {
    const json& card = f["card"];
    const float scale = card["scale"].get<float>();
    if (scale > top) {
      top = scale;
      dipAfterTop = 2;
    }
    dipAfterTop = std::min(dipAfterTop, scale);
    if (scale <= 0) continue;
    EXPECT_GE(card["left"].get<float>(), 0) << card;
    EXPECT_LE(card["right"].get<float>(), 720) << card;
    EXPECT_GE(card["top"].get<float>(), 112) << "under the header: " << card;
    EXPECT_LE(card["bottom"].get<float>(), 1200) << "over the banner: " << card;
  }
  EXPECT_GT(top, 1.08f) << "it still pops up past its size";
  EXPECT_LT(dipAfterTop, 0.98f) << "and falls back under it";
  EXPECT_EQ(frames.back()["card"]["scale"], 1.0);
  EXPECT_EQ(frames.back()["heading"], c.heading);
}

INSTANTIATE_TEST_SUITE_P(
    Cards, CardGrowTest,
    ::testing::Values(CardCase{"Result", kPlainStage, "press\n", "result", "Stage 1"},
                      CardCase{"FailAfterAnArc", kArcStage, "press\n", "fail", "Failed"},
                      // Two seconds to play, and nothing pressed.
                      CardCase{"FailAtTimeOver", "0,2,,1,F178D8,3DDCFF,C5E45A,0,,,,0", "wait 1.5\n", "fail",
                               "Time's up"}),
    [](const ::testing::TestParamInfo<CardCase>& p) { return std::string(p.param.what); });

}  // namespace

// ---------------- the feel lines ----------------

TEST_F(ScenarioRunnerTest, FeelLinesTellThePressTheContactTheRingAndTheFlights) {
  Stages({kArcStage, kPlainStage});
  const Outcome r = Play(
      "wait 0.5\ntap title.play\nwait 0.5\npress\nwait 0.05\ndump\nwait 1\nrelease\nwait 1.5\n"
      "tap fail.continue\nautoplay 20\nwait 3\ndump\n");
  ASSERT_EQ(r.code, ringsip::kScenarioOk) << r.err << r.out;
  const auto at = [](const json* j) { return j ? (*j)["t"].get<double>() : -1.0; };

  // The press: answered with its tick in the frame it was read, the straw outside the avatar.
  const json* press = r.Find("feel", "name", "press");
  ASSERT_NE(press, nullptr);
  EXPECT_DOUBLE_EQ(at(press), at(r.Find("sound", "name", "press")));
  EXPECT_GT((*press)["tip"].get<double>(), (*press)["rim"].get<double>());
  const std::vector<json> dumps = r.Dumps();
  ASSERT_EQ(dumps.size(), 2u);
  EXPECT_EQ(dumps[0]["feel"]["pressFrame"], (*press)["frame"]);

  // The contact: the arc that was touched, at the hit, with its knock.
  const json* contact = r.Find("feel", "name", "contact");
  ASSERT_NE(contact, nullptr);
  EXPECT_EQ((*contact)["what"], "arc");
  EXPECT_EQ((*contact)["line"], 0);
  EXPECT_TRUE((*contact)["arc"] == 0 || (*contact)["arc"] == 1);
  EXPECT_DOUBLE_EQ(at(contact), at(r.Find("notify", "name", "NotifyEnemyHit")));
  EXPECT_DOUBLE_EQ(at(contact), at(r.Find("sound", "name", "contact")));

  // The clear: the last ring celebrated, with no next ring.
  const json* ring = r.Find("feel", "name", "ring");
  ASSERT_NE(ring, nullptr);
  EXPECT_EQ((*ring)["line"], 0);
  EXPECT_EQ((*ring)["next"], -1);
  EXPECT_EQ((*ring)["color"], "FF9F43");
  EXPECT_DOUBLE_EQ(at(ring), at(r.Find("notify", "name", "NotifyStageClear")));

  // The star gems fly from the clear and the counter lands on the wallet.
  const json* flight = r.Find("feel", "name", "flight");
  ASSERT_NE(flight, nullptr);
  EXPECT_EQ((*flight)["kind"], "gems");
  EXPECT_DOUBLE_EQ(at(flight), at(ring));
  EXPECT_EQ((*flight)["wallet"].get<int>() - (*flight)["counter"].get<int>(), (*flight)["amount"].get<int>());
  const json* arrive = r.Find("feel", "name", "arrive");
  ASSERT_NE(arrive, nullptr);
  EXPECT_NEAR(at(arrive) - at(flight), RewardFlights::FlightSeconds + 0.25, 0.5);
  EXPECT_EQ((*arrive)["counter"], (*flight)["wallet"]);
  EXPECT_NE(r.Find("sound", "name", "count"), nullptr);
  const json& end = dumps[1];
  EXPECT_EQ(end["feel"]["flights"]["icons"], 0);
  EXPECT_EQ(end["header"]["gems"], std::to_string(end["profile"]["gems"].get<int>()));
}
