// Kept replays: the file's text form read back as written and refused with its reason when it
// does not read or comes from another version; the shelf keeping only a stage's best run, written
// whole, passing over a damaged file; the stage's content hash following its definition; and in
// the whole game headless, a clear kept and played back from the result and the title, matching
// its recording and changing nothing in the profile or the save (items used in it included), the
// buttons there exactly when a replay is, and runs the log cannot tell (a pause, an item in force
// from the stage before, a continue) not kept.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/ProgramDefine.h"
#include "core/UserInfo.h"
#include "core_test_support.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine_temp_dir.h"
#include "flow/Replay.h"
#include "flow/SceneMain.h"
#include "harness/ScenarioRunner.h"
#include "kit/UIInput.h"
#include "stage/StageInfo.h"
#include "stage/StageMgr.h"

using nlohmann::json;

namespace {

ReplayRecord SampleRecord(int stage = 34, int score = 3430, int frames = 5) {
  ReplayRecord r;
  r.stage = stage;
  r.content = 0x9f0c1d2e3b4a5968ull;
  r.layout = {1, 2, 3, 0xffffffffffffffffull};
  r.play = {5, 6, 7, 8};
  r.clock = {2024, 6, 1, 12, 0, 28};
  r.avatar = 7;
  r.pickupTurn = 332.5078125f;
  r.pickupGroups = "-11,-,101,-,-";
  r.lockedDecorations = 5;
  r.stars = 3;
  r.score = score;
  r.digest = 0x0123456789abcdefull;
  for (int i = 0; i < frames; ++i) {
    // A step that stood still, presses and releases.
    r.input.BeginFrame(i == 1 ? 0.0f : 1.0f / 60.0f);
    if (i == 0) r.input.ButtonDown();
    if (i == 3) r.input.ButtonUp();
  }
  return r;
}

// ---------------- the text form ----------------

TEST(ReplayFileTest, TheTextFormReadsBackAsWritten) {
  const ReplayRecord r = SampleRecord();
  const ReplayRead back = ReadReplay(r.ToText());
  ASSERT_TRUE(back.record) << back.reason;
  EXPECT_EQ(back.problem, ReplayProblem::None);
  EXPECT_EQ(*back.record, r);
  // Small: a few hundred bytes for a stage.
  EXPECT_LT(r.ToText().size(), 600u);
}

TEST(ReplayFileTest, AFileThatDoesNotReadIsRefusedWithItsReason) {
  const std::string good = SampleRecord().ToText();
  auto replaced = [&](const std::string& from, const std::string& to) {
    std::string t = good;
    t.replace(t.find(from), from.size(), to);
    return t;
  };
  struct Case {
    const char* what;
    std::string text;
    ReplayProblem problem;
    const char* reason;
  } cases[] = {
      {"empty", "", ReplayProblem::Damaged, "empty"},
      {"another kind of file", "ringsip-input 1\n0.016 down\n", ReplayProblem::Damaged, "not a replay"},
      {"a later format", replaced("ringsip-replay 1", "ringsip-replay 2"), ReplayProblem::OtherVersion,
       "this replay was recorded with another version of stage 35"},
      {"cut short in its fields", good.substr(0, good.find("stars")), ReplayProblem::Damaged, "cut short before \"stars\""},
      {"a field out of order", replaced("avatar 7\n", ""), ReplayProblem::Damaged, "expected \"avatar\""},
      {"a bad number", replaced("stars 3", "stars 4"), ReplayProblem::Damaged, "bad stars"},
      {"a bad stream", replaced("play 0000000000000005", "play zz"), ReplayProblem::Damaged, "bad play"},
      {"bad pickups", replaced("-11,-,101", "-11,x,101"), ReplayProblem::Damaged, "bad pickups"},
      {"a turn no float holds", replaced("0x1.4c82p+8", "0x1p+200"), ReplayProblem::Damaged, "bad pickups"},
      {"frames that do not add up", replaced("frames 5", "frames 6"), ReplayProblem::Damaged,
       "5 frames of input where 6 were recorded"},
      {"a damaged input", replaced("0.0166666675 up", "0.0166666675 jump"), ReplayProblem::Damaged, "unknown event"},
  };
  for (const Case& c : cases) {
    const ReplayRead r = ReadReplay(c.text);
    EXPECT_FALSE(r.record) << c.what;
    EXPECT_EQ(r.problem, c.problem) << c.what;
    EXPECT_NE(r.reason.find(c.reason), std::string::npos) << c.what << ": " << r.reason;
  }
}

TEST(StageContentHashTest, FollowsEveryPartOfTheStagesDefinition) {
  StageInfo base;
  base.PlayTime = 60;
  base.RollMax = 2;
  base.EnemyMax = 1;
  base.ColorList = {eng::Color::Hex(0xFF9F43), eng::Color::Hex(0x2EE6C5)};
  base.EnemyList.resize(1);
  base.EnemyList[0].Add({EnemyLength::Long, EnemyDirection::RightLoop, EnemySpeed::Slow, 60});
  const uint64_t h = StageContentHash(base);
  EXPECT_EQ(StageContentHash(StageInfo(base)), h);
  struct Change {
    const char* what;
    void (*apply)(StageInfo&);
  } changes[] = {
      {"the time limit", [](StageInfo& s) { s.PlayTime = 61; }},
      {"the reward type", [](StageInfo& s) { s.GameType = eGameType::coin; }},
      {"the pickups", [](StageInfo& s) { s.SpecialInfo = 3; }},
      {"the rings", [](StageInfo& s) { s.RollMax = 3; }},
      {"a colour", [](StageInfo& s) { s.ColorList[1] = eng::Color::Hex(0x2EE6C6); }},
      {"an arc's speed", [](StageInfo& s) { s.EnemyList[0].InfoList[0].Speed = EnemySpeed::Fast; }},
      {"an arc's angle", [](StageInfo& s) { s.EnemyList[0].InfoList[0].Angle = 61; }},
      {"one arc more", [](StageInfo& s) { s.EnemyList[0].Add({}); }},
  };
  for (const Change& c : changes) {
    StageInfo s = base;
    c.apply(s);
    EXPECT_NE(StageContentHash(s), h) << c.what;
  }
}

// ---------------- the shelf ----------------

class ReplayShelfTest : public ::testing::Test {
 protected:
  ReplayShelfTest() { ReplayShelf::UseFolder(dir_ / "replays"); }
  ~ReplayShelfTest() override { ReplayShelf::Reset(); }
  std::string PathOf(int stage) const { return dir_ / ("replays/" + ReplayShelf::FileName(stage)); }
  engtest::TempDir dir_;
};

TEST_F(ReplayShelfTest, KeepsARunOnlyWhenItBeatsTheStagesBest) {
  struct Case {
    const char* what;
    bool kept0;  // a best was there before (score 120, 300 steps)
    int score, frames;
    bool kept;
  } cases[] = {
      {"the first run", false, 110, 400, true},
      {"a higher score", true, 130, 400, true},
      {"the same score, faster", true, 120, 299, true},
      {"the same score, as fast", true, 120, 300, false},
      {"the same score, slower", true, 120, 301, false},
      {"a lower score, faster", true, 110, 10, false},
  };
  for (const Case& c : cases) {
    ReplayShelf::Reset();
    std::filesystem::remove_all(dir_ / "replays");
    ReplayShelf::UseFolder(dir_ / "replays");
    if (c.kept0) {
      ASSERT_TRUE(ReplayShelf::Offer(SampleRecord(4, 120, 300))) << c.what;
    }
    const ReplayRecord run = SampleRecord(4, c.score, c.frames);
    EXPECT_EQ(ReplayShelf::Offer(run), c.kept) << c.what;
    // What a later session finds on the disk.
    ReplayShelf::UseFolder(dir_ / "replays");
    const ReplayRecord* best = ReplayShelf::Find(4);
    ASSERT_NE(best, nullptr) << c.what;
    EXPECT_EQ(best->score, c.kept ? c.score : 120) << c.what;
    EXPECT_EQ(best->frames(), c.kept ? c.frames : 300) << c.what;
  }
  EXPECT_TRUE(std::filesystem::exists(PathOf(4)));
  EXPECT_EQ(ReplayShelf::FileName(34), "stage-035.rsr");
  // Two saves in one folder keep replays of their own.
  for (const auto& [save, folder] : {std::pair{"/a/b/prefs.db", "/a/b/prefs.replays"},
                                     std::pair{"/a/b/other.db", "/a/b/other.replays"},
                                     std::pair{"run.sqlite", "./run.sqlite.replays"}, std::pair{"/x/.db", "/x/.db.replays"}})
    EXPECT_EQ(ReplayShelf::FolderBeside(save), folder) << save;
}

TEST_F(ReplayShelfTest, ADamagedFileIsPassedOverWithOneLogLineAndReplacedWhole) {
  std::filesystem::create_directories(dir_ / "replays");
  std::ofstream(PathOf(2)) << "ringsip-replay 1\nstage 3\ncontent zz\n";
  eng::LogCapture log;
  EXPECT_EQ(ReplayShelf::Find(2), nullptr);
  EXPECT_EQ(ReplayShelf::Find(2), nullptr);
  EXPECT_EQ(log.Count("passed over"), 1u);

  // A run then takes its place, written whole: no temporary file is left.
  EXPECT_TRUE(ReplayShelf::Offer(SampleRecord(2)));
  EXPECT_FALSE(std::filesystem::exists(PathOf(2) + ".tmp"));
  const ReplayRead read = LoadReplay(PathOf(2));
  ASSERT_TRUE(read.record) << read.reason;
  EXPECT_EQ(*read.record, SampleRecord(2));
}

TEST_F(ReplayShelfTest, AFileOfAnotherStageIsNotTakenForThisOne) {
  std::filesystem::create_directories(dir_ / "replays");
  std::ofstream(PathOf(5)) << SampleRecord(6).ToText();
  EXPECT_EQ(ReplayShelf::Find(5), nullptr);
}

TEST_F(ReplayShelfTest, InMemoryOnlyNothingIsWritten) {
  ReplayShelf::UseFolder({});
  EXPECT_TRUE(ReplayShelf::Offer(SampleRecord(1)));
  ASSERT_NE(ReplayShelf::Find(1), nullptr);
  EXPECT_FALSE(std::filesystem::exists(dir_ / "replays"));
}

// A long session keeps every stage's best run on disk and at most one of them in memory (the one
// offered or looked at last); a shelf without a folder keeps them all. Each one still reads back whole.
TEST_F(ReplayShelfTest, OverAFolderOnlyTheRunLookedAtLastStaysInMemory) {
  struct Case {
    const char* what;
    bool folder;
    size_t held;
  } cases[] = {{"over a folder", true, 1}, {"in memory only", false, 12}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ReplayShelf::UseFolder(c.folder ? std::string(dir_ / "long-session") : std::string());
    for (int stage = 0; stage < 12; ++stage) ASSERT_TRUE(ReplayShelf::Offer(SampleRecord(stage, 100 + stage)));
    EXPECT_EQ(ReplayShelf::RunsInMemory(), c.held);
    for (int stage = 11; stage >= 0; --stage) {
      const ReplayRecord* r = ReplayShelf::Find(stage);
      ASSERT_NE(r, nullptr) << stage;
      EXPECT_EQ(r->ToText(), SampleRecord(stage, 100 + stage).ToText()) << stage;
    }
    EXPECT_EQ(ReplayShelf::RunsInMemory(), c.held);
    // A run that does not beat the kept one is still refused once its file has been read again.
    EXPECT_FALSE(ReplayShelf::Offer(SampleRecord(3, 50)));
  }
}

// ---------------- in the game ----------------

// All rows of the save file.
std::map<std::string, std::string> SaveRows(const std::string& path) {
  std::map<std::string, std::string> rows;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) return rows;
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT key, kind, value FROM prefs", -1, &st, nullptr) == SQLITE_OK) {
    while (sqlite3_step(st) == SQLITE_ROW) {
      const auto* v = sqlite3_column_text(st, 2);
      rows[reinterpret_cast<const char*>(sqlite3_column_text(st, 0))] =
          std::to_string(sqlite3_column_int(st, 1)) + ":" + (v ? reinterpret_cast<const char*>(v) : "");
    }
  }
  sqlite3_finalize(st);
  sqlite3_close(db);
  return rows;
}

class ReplayGameTest : public ::testing::Test {
 protected:
  ReplayGameTest() : savedRoot_(eng::Resources::Root()) {}
  ~ReplayGameTest() override {
    runner_.reset();
    ReplayShelf::Reset();
    eng::Resources::SetRoot(savedRoot_);
  }

  void Start(bool withFile = true, const std::string& assets = RINGSIP_SOURCE_ASSETS) {
    ringsip::ScenarioOptions o;
    o.launch.assets = assets;
    if (withFile) o.launch.prefsPath = dir_ / "prefs.db";
    o.scene.field.soundSampleRate = 8000;
    runner_ = std::make_unique<ringsip::ScenarioRunner>(out_, o);
    std::string error;
    ASSERT_TRUE(runner_->Start(&error)) << error;
  }
  // Runs script lines; the JSON lines they wrote.
  std::vector<json> Run(const std::string& script) {
    std::vector<ringsip::ScenarioCommand> commands;
    ringsip::ScenarioParseError perr;
    EXPECT_TRUE(ringsip::ParseScenario(script, commands, perr)) << perr.reason;
    out_.str({});
    EXPECT_EQ(runner_->Run(commands), ringsip::kScenarioOk) << runner_->lastError();
    std::vector<json> lines;
    std::istringstream in(out_.str());
    for (std::string line; std::getline(in, line);) lines.push_back(json::parse(line));
    return lines;
  }
  static std::vector<json> Of(const std::vector<json>& lines, const std::string& type) {
    std::vector<json> r;
    for (const json& j : lines)
      if (j["type"] == type) r.push_back(j);
    return r;
  }
  bool Tappable(const std::string& name) {
    std::vector<std::string> names;
    kit::UIInput::TappableNames(runner_->scene(), names);
    return std::find(names.begin(), names.end(), name) != names.end();
  }
  SceneMain& Main() { return *runner_->game().main; }

  coretest::FoundationEnv env_;
  engtest::TempDir dir_;
  std::string savedRoot_;
  std::ostringstream out_;
  std::unique_ptr<ringsip::ScenarioRunner> runner_;
};

TEST_F(ReplayGameTest, AKeptRunPlaysBackAsRecordedAndChangesNothing) {
  Start();
  EXPECT_FALSE(Tappable("title.replay"));
  // Stage 1, then stage 2 with its coin and gem pickups.
  Run("tap title.play\nautoplay 6\nwait 1\n");
  EXPECT_TRUE(Tappable("result.replay"));
  Run("tap result.next\nautoplay 8\nwait 1\n");
  ASSERT_TRUE(std::filesystem::exists(dir_ / "prefs.replays/stage-002.rsr"));
  ASSERT_TRUE(Tappable("result.replay"));

  const UserInfo& user = *UserInfo::Manager;
  const int gems = user.GemCount, coins = user.CashCount, stage = user.NowStage;
  const auto items = user.ItemArray;
  const auto rowsBefore = SaveRows(dir_ / "prefs.db");
  ASSERT_FALSE(rowsBefore.empty());
  const std::vector<json> lines = Run("tap result.replay\nwait 0.5\ndump\nwait 8\ndump\n");

  const std::vector<json> ends = Of(lines, "replay");
  ASSERT_EQ(ends.size(), 1u);
  EXPECT_EQ(ends[0]["result"], "clear");
  EXPECT_TRUE(ends[0]["matched"].get<bool>()) << ends[0].dump();
  EXPECT_EQ(ends[0]["frames"], ends[0]["recordedFrames"]);
  const std::vector<json> dumps = Of(lines, "dump");
  ASSERT_EQ(dumps.size(), 2u);
  EXPECT_TRUE(dumps[0]["replay"]["playing"].get<bool>());
  EXPECT_FALSE(dumps[0]["panels"]["result"].get<bool>());
  // Back on the result as it was.
  EXPECT_FALSE(dumps[1]["replay"]["playing"].get<bool>());
  EXPECT_TRUE(dumps[1]["panels"]["result"].get<bool>());
  EXPECT_EQ(dumps[1]["phase"], "clear");

  // Nothing paid, saved or reported.
  EXPECT_TRUE(Of(lines, "profile").empty());
  EXPECT_TRUE(Of(lines, "analytics").empty());
  EXPECT_EQ(user.GemCount, gems);
  EXPECT_EQ(user.CashCount, coins);
  EXPECT_EQ(user.ItemArray, items);
  EXPECT_EQ(user.NowStage, stage);
  EXPECT_EQ(SaveRows(dir_ / "prefs.db"), rowsBefore);

  // Play goes on afterwards as before: the next stage is paid and played.
  const std::vector<json> next = Run("tap result.next\nwait 0.5\n");
  ASSERT_FALSE(Of(next, "analytics").empty());
  EXPECT_EQ(Of(next, "analytics")[0]["event"], "level_start");
}

TEST_F(ReplayGameTest, TheTitlePlaysTheLatestStagesRunAndATapEndsIt) {
  Start(false);
  Run("tap title.play\nautoplay 6\nwait 1\ntap result.home\nwait 1\n");
  // On the title over stage 2: the run of stage 1 is offered.
  ASSERT_TRUE(Tappable("title.replay"));
  EXPECT_EQ(Main().TitleReplayStage(), 0);
  // A second tap right away (a double click) does not end it; a tap later does.
  const std::vector<json> lines =
      Run("tap title.replay\nwait 0.1\ntap replay.end\nwait 0.4\ndump\ntap replay.end\nwait 0.5\ndump\n");
  const std::vector<json> ends = Of(lines, "replay");
  ASSERT_EQ(ends.size(), 1u);
  EXPECT_EQ(ends[0]["result"], "cut");
  EXPECT_FALSE(ends[0]["matched"].get<bool>());
  const std::vector<json> dumps = Of(lines, "dump");
  EXPECT_TRUE(dumps[0]["replay"]["playing"].get<bool>());
  // The HUD shows the stage played back, not the title's.
  EXPECT_EQ(dumps[0]["hud"]["level"], "001");
  EXPECT_EQ(dumps[0]["stage"]["index"], 0);
  EXPECT_EQ(dumps[1]["phase"], "title");
  EXPECT_TRUE(dumps[1]["panels"]["title"].get<bool>());
  EXPECT_EQ(dumps[1]["stage"]["index"], 1);  // the title's own stage again
  EXPECT_TRUE(Tappable("title.play"));
  EXPECT_TRUE(Of(lines, "analytics").empty());

  // The back key ends one as well, and no exit question comes.
  const std::vector<json> back = Run("tap title.replay\nwait 0.5\nback\nwait 0.5\ndump\n");
  ASSERT_EQ(Of(back, "replay").size(), 1u);
  EXPECT_EQ(Of(back, "replay")[0]["result"], "cut");
  EXPECT_FALSE(Of(back, "dump")[0]["panels"]["exit"].get<bool>());
}

TEST_F(ReplayGameTest, ARunThePressesCannotTellIsNotKept) {
  struct Case {
    const char* what;
    const char* script;
    const char* reason;
  } cases[] = {
      {"paused", "tap title.play\nwait 0.2\ntap header.pause\nwait 0.3\ntap pause.continue\nautoplay 6\nwait 1\n",
       "Replay not kept: play was paused"},
      {"an item in force from the stage before",
       "tap title.play\nautoplay 5\nwait 1\ntap result.next\nwait 0.6\ntap hud.item0\nautoplay 6\nwait 1\ntap result.next\n"
       "autoplay 6\nwait 1\n",
       "Replay not kept: an item was in force at the start"},
  };
  for (const Case& c : cases) {
    Start(false);
    UserInfo::Manager->ItemArray[0] = 1;
    Main().UpdateUserItem();
    eng::LogCapture log;
    const std::vector<json> lines = Run(c.script);
    ASSERT_EQ(Of(lines, "notify").back()["name"], "NotifyStageClear") << c.what;
    EXPECT_TRUE(log.Contains(c.reason)) << c.what;
    EXPECT_FALSE(Tappable("result.replay")) << c.what;
    EXPECT_EQ(ReplayShelf::Find(UserInfo::Manager->NowStage), nullptr) << c.what;
    runner_.reset();
  }
}

TEST_F(ReplayGameTest, ItemsUsedAndRenewedArePartOfTheRunAndThePlaybackSpendsNone) {
  Start(false);
  UserInfo::Manager->ItemArray = {2, 2, 1, 1};
  ProgramDefine::OptionAutoUse = true;
  Main().UpdateUserItem();
  // A speed-up and a power-up, the power-up renewed by itself when it runs out after 15 s, a bomb.
  Run("tap title.play\nwait 0.2\ntap hud.item0\ntap hud.item1\nwait 16\ntap hud.item3\nautoplay 10\nwait 1\n");
  ASSERT_EQ(Main().m_Stage, SceneMain::eStage::clear);
  const ReplayRecord* kept = ReplayShelf::Find(0);
  ASSERT_NE(kept, nullptr);
  const std::string log = kept->input.ToText();
  for (const char* tap : {"tap hud.item0", "tap hud.item1", "tap renew.item1", "tap hud.item3"})
    EXPECT_NE(log.find(tap), std::string::npos) << tap;
  const auto items = UserInfo::Manager->ItemArray;
  EXPECT_EQ(items, (std::array<int, 4>{1, 0, 1, 0}));

  const std::vector<json> lines = Run("tap result.replay\nwait 20\n");
  ASSERT_EQ(Of(lines, "replay").size(), 1u);
  EXPECT_TRUE(Of(lines, "replay")[0]["matched"].get<bool>()) << Of(lines, "replay")[0].dump();
  EXPECT_EQ(UserInfo::Manager->ItemArray, items);
  EXPECT_TRUE(Of(lines, "profile").empty());
  EXPECT_TRUE(Of(lines, "analytics").empty());
  // The sounds of the items are heard in the playback as in the run.
  int itemSounds = 0;
  for (const json& j : Of(lines, "sound")) itemSounds += j["name"].get<std::string>().rfind("use_", 0) == 0;
  EXPECT_EQ(itemSounds, 3);
}

TEST_F(ReplayGameTest, AnInterstitialOverPlayStandsStillInThePlaybackToo) {
  Start(false);
  Run("tap title.play\nautoplay 6\nwait 1\ntap result.next\nautoplay 8\nwait 1\n");
  // The interstitial is due as stage 3 starts (its arcs turn, unless play stands still under the
  // card until it is closed).
  Main().NextADStage = 0;
  Run("ads normal\nwait 2\ntap result.next\nwait 3.2\ntap ad.close\nautoplay 8\nwait 1\n");
  ASSERT_EQ(Main().m_Stage, SceneMain::eStage::clear);
  const ReplayRecord* kept = ReplayShelf::Find(2);
  ASSERT_NE(kept, nullptr);
  int still = 0;
  for (const eng::InputFrame& f : kept->input.frames()) still += f.dt == 0;
  EXPECT_GT(still, 150);  // the card's three seconds and more
  const std::vector<json> lines = Run("tap result.replay\nwait 10\n");
  ASSERT_EQ(Of(lines, "replay").size(), 1u);
  EXPECT_TRUE(Of(lines, "replay")[0]["matched"].get<bool>()) << Of(lines, "replay")[0].dump();
}

// One stage of two very long arcs: holding from the start runs the straw into the one over it.
TEST_F(ReplayGameTest, ARetriedRunIsKeptAndPlaysBackAContinuedOneIsNot) {
  engtest::TempDir assets;
  const std::string source = RINGSIP_SOURCE_ASSETS;
  std::filesystem::copy_file(source + "/settings.json", assets / "settings.json");
  std::filesystem::copy(source + "/lang", assets / "lang", std::filesystem::copy_options::recursive);
  assets.Write("level/001", "0,0,,1,FF9F43,2EE6C5,8C9EFF,1,2_4L0D1S60A_4L0D1S240A,,,0\n");
  const char* fail = "tap title.play\npress\nwait 1\nrelease\nwait 1.5\n";
  struct Case {
    const char* then;
    bool kept;
  } cases[] = {{"tap fail.continue\nautoplay 20\nwait 1\n", false}, {"tap fail.retry\nautoplay 20\nwait 1\n", true}};
  for (const Case& c : cases) {
    Start(false, assets.path());
    eng::LogCapture log;
    Run(fail);
    ASSERT_EQ(Main().m_Stage, SceneMain::eStage::fail) << c.then;
    const std::vector<json> lines = Run(c.then);
    ASSERT_EQ(Main().m_Stage, SceneMain::eStage::clear) << c.then;
    EXPECT_EQ(ReplayShelf::Find(0) != nullptr, c.kept) << c.then;
    EXPECT_EQ(log.Contains("Replay not kept: it was continued after a failure"), !c.kept) << c.then;
    if (c.kept) {
      const std::vector<json> played = Run("tap result.replay\nwait 8\n");
      ASSERT_EQ(Of(played, "replay").size(), 1u);
      EXPECT_TRUE(Of(played, "replay")[0]["matched"].get<bool>()) << Of(played, "replay")[0].dump();
    }
    runner_.reset();
  }
}

TEST_F(ReplayGameTest, AReplayOfAStageWhoseContentChangedIsRefusedWithItsMessage) {
  Start(false);
  Run("tap title.play\nautoplay 6\nwait 1\ntap result.home\nwait 1\n");
  ASSERT_TRUE(Tappable("title.replay"));
  // The stage as another version of the game defines it.
  runner_->game().field.stageMgr->StageList[0].PlayTime += 30;
  Main().GoHome();
  EXPECT_FALSE(Tappable("title.replay"));
  std::string why;
  EXPECT_FALSE(Main().PlayReplay(*ReplayShelf::Find(0), &why));
  EXPECT_EQ(why, "this replay was recorded with another version of stage 1");
  EXPECT_FALSE(Main().ReplayPlaying());
  EXPECT_EQ(Main().m_Stage, SceneMain::eStage::title);
}

}  // namespace
