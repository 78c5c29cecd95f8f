// The desktop's local game service: sign-in (and its failure switch), its own SQLite file of
// achievement progress and leaderboard scores, its answers in later frames, its two screens, and
// the front running on it end to end.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/BackKeyScript.h"
#include "core/GPGSIds.h"
#include "core/UserInfo.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Paths.h"
#include "engine/Prefs.h"
#include "engine/Settings.h"
#include "kit/UIInput.h"
#include "services/GameServicePlatform.h"
#include "services/GoogleGamePlayServiceMgr.h"
#include "services/LocalGameService.h"
#include "services_test_support.h"

#include <set>

#include "art/Pictures.h"
#include "art/ServicePictures.h"
#include "core/LangManager.h"
#include "engine/Resources.h"
#include "kit/Label.h"
#include "kit/PictureBook.h"

namespace {

using svctest::Frames;
using svctest::RunFor;

// Fixture with one local service, set up and activated before each test body runs. Members are
// destroyed in reverse order, so the scene, and the service with it, goes before the environment
// that holds its data directory.
class LocalGameServiceTest : public ::testing::Test {
 protected:
  // The constructor body runs after every member is built, including `log`, so what the service
  // logs while it opens its file is already captured. `Tap` needs the input component made here.
  LocalGameServiceTest() {
    scene.CreateObject("ui input")->AddComponent<kit::UIInput>();
    gs = Make();
  }

  svctest::ServicesEnv env;
  eng::Scene scene;
  svctest::ShippedTexts texts;  // after the scene: the language manager lives on it
  // Belongs to the scene, not to the fixture. A test that destroys the service's object must
  // assign a new one before using this pointer or the helpers that go through it.
  LocalGameService* gs = nullptr;
  eng::LogCapture log;

  // Also called by tests that have destroyed the first service, to imitate a second run on the
  // same data directory. The three calls go in this order: a service that skips the last two
  // refuses to sign in.
  LocalGameService* Make() {
    LocalGameService* s = LocalGameService::Ensure(scene);
    s->InitializeInstance(GameServiceConfig{});
    s->Activate();
    return s;
  }
  // Signs in and lets the answer arrive.
  void SignIn() {
    // The callback holds a reference to this local, so the answer has to arrive before the method
    // returns. The ASSERT below ends only this helper; the calling test carries on after a
    // failure.
    bool answered = false;
    gs->Authenticate([&](bool ok) {
      answered = true;
      EXPECT_TRUE(ok);
    });
    // The wait comes from the service's own setting plus a small margin, so changing the sign-in
    // time does not break the tests.
    RunFor(scene, gs->signInSeconds + 0.05);
    ASSERT_TRUE(answered);
  }
  // A report and its answer, one frame later.
  bool Report(const std::string& id, double percent) {
    // Three states: -1 for no answer yet, 0 for refused, 1 for accepted. A plain bool could not
    // tell a refusal from silence.
    int answer = -1;
    gs->ReportProgress(id, percent, [&](bool ok) { answer = ok ? 1 : 0; });
    EXPECT_EQ(answer, -1) << "never answered from inside the call";
    Frames(scene, 1);
    EXPECT_NE(answer, -1);
    return answer == 1;
  }
  // Like `Report` but without its checks on when the answer comes. A score still unanswered after
  // one frame also returns false.
  bool Score(const std::string& id, int64_t score) {
    int answer = -1;
    gs->ReportScore(id, score, [&](bool ok) { answer = ok ? 1 : 0; });
    Frames(scene, 1);
    return answer == 1;
  }
  // Reads the service's records directly instead of through `LoadAchievements`, so it also works
  // while signed out. An unknown id fails the test and yields a blank record, which lets the
  // caller go on.
  AchievementRecord Stored(const std::string& id) {
    for (const AchievementRecord& r : gs->Records())
      if (r.id == id) return r;
    ADD_FAILURE() << "no record " << id;
    return {};
  }
  bool Tap(const char* name) { return kit::UIInput::Tap(scene, name); }
};

TEST_F(LocalGameServiceTest, SignInSucceedsAfterAShortWait) {
  EXPECT_FALSE(gs->IsAuthenticated());
  int answer = -1;
  gs->Authenticate([&](bool ok) { answer = ok; });
  EXPECT_EQ(answer, -1);
  // Together with the half second below, this brackets the wait: sign-in must take longer than ten
  // frames and be over by ten frames plus 0.5 s.
  Frames(scene, 10);
  EXPECT_EQ(answer, -1) << "still signing in";
  RunFor(scene, 0.5);
  EXPECT_EQ(answer, 1);
  EXPECT_TRUE(gs->IsAuthenticated());
  EXPECT_TRUE(log.Contains("LocalGameService: signed in"));
}

// One row of the failure switch table. `setting` is the raw text of the setting; `overrideFail`
// left empty lets that setting decide, while a value wins over it in either direction.
struct SignInCase {
  const char* name;
  const char* setting;
  std::optional<bool> overrideFail;
  bool ok;
};

class LocalSignIn : public LocalGameServiceTest, public ::testing::WithParamInterface<SignInCase> {};

TEST_P(LocalSignIn, FailureSwitch) {
  // The fixture has already activated the service by now, so the switch must be read when a
  // sign-in is made, not once at start-up.
  eng::Settings::Set("gameservice.fail_signin", GetParam().setting);
  gs->failSignInOverride = GetParam().overrideFail;
  int answer = -1;
  gs->Authenticate([&](bool ok) { answer = ok; });
  RunFor(scene, 1);
  EXPECT_EQ(answer, GetParam().ok ? 1 : 0);
  EXPECT_EQ(gs->IsAuthenticated(), GetParam().ok);
}

// Both "true" and "1" switch the failure on. The two override rows contradict their setting on
// purpose, so they pass only if the override wins. The row names become part of the test names, so
// they must be unique and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Switch, LocalSignIn,
                         ::testing::Values(SignInCase{"SettingOff", "false", std::nullopt, true},
                                           SignInCase{"SettingOn", "true", std::nullopt, false},
                                           SignInCase{"SettingOne", "1", std::nullopt, false},
                                           SignInCase{"OverrideFails", "false", true, false},
                                           SignInCase{"OverrideSucceeds", "true", false, true}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(LocalGameServiceTest, FailedSignInCanBeRetriedOnceTheSwitchIsOff) {
  eng::Settings::Set("gameservice.fail_signin", "true");
  // Signing in without a callback is allowed; the outcome is then read from `IsAuthenticated`.
  gs->Authenticate(nullptr);
  RunFor(scene, 1);
  EXPECT_FALSE(gs->IsAuthenticated());
  // The same service object is used again, so a failed attempt must leave nothing behind that
  // blocks the next one.
  eng::Settings::Set("gameservice.fail_signin", "false");
  SignIn();
  EXPECT_TRUE(gs->IsAuthenticated());
}

TEST_F(LocalGameServiceTest, SignInNeedsTheClientSetUp) {
  // The old service has to be gone before `Ensure` is called, otherwise it could hand back the one
  // already set up. The new one gets neither `InitializeInstance` nor `Activate`.
  scene.DestroyImmediate(&gs->gameObject());
  LocalGameService* raw = LocalGameService::Ensure(scene);
  int answer = -1;
  raw->Authenticate([&](bool ok) { answer = ok; });
  RunFor(scene, 1);
  // 0 and not -1: a service that is not set up still answers, with a refusal, so a caller waiting
  // on the callback does not hang.
  EXPECT_EQ(answer, 0);
}

TEST_F(LocalGameServiceTest, EverythingNeedsASignedInPlayer) {
  EXPECT_FALSE(Report(GPGSIds::achievement_so_so_award, 100));
  EXPECT_FALSE(Score(GPGSIds::leaderboard_high_level, 10));
  bool gotNull = false;
  // A refused load passes a null pointer, which callers can tell apart from an empty list and must
  // check before reading.
  gs->LoadAchievements([&](const std::vector<AchievementRecord>* r) { gotNull = r == nullptr; });
  Frames(scene, 1);
  EXPECT_TRUE(gotNull);
  gs->ShowAchievementsUI();
  gs->ShowLeaderboardUI();
  EXPECT_EQ(gs->showing(), LocalGameService::Screen::None);
  // The record can be read while signed out, and the refused report of 100 above has left no mark
  // on it.
  EXPECT_FALSE(Stored(GPGSIds::achievement_so_so_award).completed);
}

TEST_F(LocalGameServiceTest, LoadGivesEveryAchievementWithTheClosedOnesHidden) {
  SignIn();
  std::vector<AchievementRecord> got;
  // The list is copied inside the callback, so the test does not depend on how long the service
  // keeps the pointed-to vector alive.
  gs->LoadAchievements([&](const std::vector<AchievementRecord>* r) {
    ASSERT_NE(r, nullptr);
    got = *r;
  });
  Frames(scene, 1);
  // An ASSERT, because the index into `got` further down needs the entries to be there.
  ASSERT_EQ(got.size(), 35u);
  int hidden = 0;
  for (const AchievementRecord& r : got) {
    EXPECT_EQ(r.percentCompleted, 0);
    EXPECT_FALSE(r.completed);
    hidden += r.hidden ? 1 : 0;
  }
  EXPECT_EQ(hidden, 5);
  EXPECT_EQ(got[3].id, "CgkTest_soso") << "in the game's order, by identifier value";
}

// `reports` are sent in order, each one answered before the next; `stored` and `completed`
// describe the record after the last.
struct ProgressCase {
  const char* name;
  std::vector<double> reports;
  double stored;
  bool completed;
};

class LocalProgress : public LocalGameServiceTest, public ::testing::WithParamInterface<ProgressCase> {};

TEST_P(LocalProgress, StoredProgress) {
  SignIn();
  // Every report is accepted, even one that changes nothing: 30 after 60 is answered with true
  // while the stored value stays at 60.
  for (double p : GetParam().reports) EXPECT_TRUE(Report(GPGSIds::achievement_find_master, p)) << p;
  const AchievementRecord r = Stored(GPGSIds::achievement_find_master);
  EXPECT_DOUBLE_EQ(r.percentCompleted, GetParam().stored);
  EXPECT_EQ(r.completed, GetParam().completed);
}

// Stored progress is the highest value reported, held within 0 to 100, and reaching 100 completes
// the achievement for good. So 60 then 30 keeps 60, 250 becomes 100 and completes, and -5 becomes
// 0.
INSTANTIATE_TEST_SUITE_P(Reports, LocalProgress,
                         ::testing::Values(ProgressCase{"Partial", {40}, 40, false},
                                           ProgressCase{"NeverGoesBack", {60, 30}, 60, false},
                                           ProgressCase{"Complete", {30, 100}, 100, true},
                                           ProgressCase{"StaysComplete", {100, 10}, 100, true},
                                           ProgressCase{"AboveAHundredIsAHundred", {250}, 100, true},
                                           ProgressCase{"BelowZeroIsZero", {-5}, 0, false}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(LocalGameServiceTest, BadReportsAreRefused) {
  SignIn();
  EXPECT_FALSE(Report("no such achievement", 100));
  EXPECT_FALSE(Report(GPGSIds::leaderboard_high_level, 100)) << "a leaderboard is not an achievement";
  // Values that are not finite are refused, not clamped as 250 is. NaN compares false with
  // everything, so a range check alone could let it through to the stored record.
  EXPECT_FALSE(Report(GPGSIds::achievement_find_master, std::nan("")));
  EXPECT_FALSE(Report(GPGSIds::achievement_find_master, INFINITY));
  EXPECT_FALSE(Score(GPGSIds::achievement_so_so_award, 5)) << "an achievement is not a leaderboard";
  EXPECT_FALSE(Score("", 5));
  EXPECT_DOUBLE_EQ(Stored(GPGSIds::achievement_find_master).percentCompleted, 0);
}

TEST_F(LocalGameServiceTest, ReportsWithoutACallbackNeedNoAnswer) {
  SignIn();
  gs->ReportProgress(GPGSIds::achievement_find_master, 20, nullptr);
  gs->ReportScore(GPGSIds::leaderboard_high_level, 20, nullptr);
  // No frame has run since the two reports, yet both are already stored below: the write happens
  // inside the call and only the answer waits for a later frame.
  EXPECT_EQ(gs->PendingAnswers(), 0u);
  EXPECT_DOUBLE_EQ(Stored(GPGSIds::achievement_find_master).percentCompleted, 20);
  EXPECT_EQ(gs->TopScores(GPGSIds::leaderboard_high_level, 10).size(), 1u);
}

TEST_F(LocalGameServiceTest, LeaderboardKeepsDistinctScoresBestFirst) {
  SignIn();
  // Six reports leave five scores, since the second 300 is accepted but not stored again:
  // 5000000000, 900, 300, 100, -4. The largest does not fit in 32 bits, so it shows that scores
  // keep their full width.
  for (int64_t s : std::initializer_list<int64_t>{300, 100, 300, 900, -4, 5000000000LL}) EXPECT_TRUE(Score(GPGSIds::leaderboard_high_level, s));
  const auto top = gs->TopScores(GPGSIds::leaderboard_high_level, 10);
  ASSERT_EQ(top.size(), 5u);
  EXPECT_EQ(top[0].score, 5000000000LL);
  EXPECT_EQ(top[1].score, 900);
  EXPECT_EQ(top[2].score, 300);
  EXPECT_EQ(top[4].score, -4);
  EXPECT_EQ(top[0].reportedUtc, eng::Clock::UtcSeconds());
  EXPECT_EQ(gs->TopScores(GPGSIds::leaderboard_high_level, 2).size(), 2u);
  // A limit of 0 means no rows, not "no limit".
  EXPECT_TRUE(gs->TopScores(GPGSIds::leaderboard_high_level, 0).empty());
}

TEST_F(LocalGameServiceTest, RecordsSurviveReopeningTheFile) {
  SignIn();
  ASSERT_TRUE(Report(GPGSIds::achievement_find_master, 40));
  ASSERT_TRUE(Report(GPGSIds::achievement_so_so_award, 100));
  ASSERT_TRUE(Score(GPGSIds::leaderboard_high_level, 1234));
  const std::string file = gs->databaseFile();
  EXPECT_EQ(file, env.dataDir / "gameservice.db");
  EXPECT_TRUE(std::filesystem::exists(file));

  // Destroyed at once, so the next service can know the records only from the file.
  scene.DestroyImmediate(&gs->gameObject());
  gs = Make();
  EXPECT_FALSE(gs->IsAuthenticated()) << "a new run signs in again";
  SignIn();
  EXPECT_DOUBLE_EQ(Stored(GPGSIds::achievement_find_master).percentCompleted, 40);
  EXPECT_TRUE(Stored(GPGSIds::achievement_so_so_award).completed);
  const auto top = gs->TopScores(GPGSIds::leaderboard_high_level, 10);
  ASSERT_EQ(top.size(), 1u);
  EXPECT_EQ(top[0].score, 1234);
}

TEST_F(LocalGameServiceTest, IdentifiersWithQuotesAreStoredAsData) {
  // Put into the SQL text as it stands, the quote would end the string and the rest would run as a
  // statement dropping the table. Bound as a value, it is just an odd identifier.
  eng::Settings::Set("gameservice.ids.achievement_first_collection", "x'); DROP TABLE achievements; --");
  // The identifiers are taken from the settings here, so the changed one counts only after this
  // call.
  GPGSIds::Load();
  SignIn();
  EXPECT_TRUE(Report(GPGSIds::achievement_first_collection, 100));
  // A second, ordinary achievement shows that the table is still there and still takes writes.
  EXPECT_TRUE(Report(GPGSIds::achievement_find_master, 50));
  EXPECT_TRUE(Stored(GPGSIds::achievement_first_collection).completed);
  EXPECT_DOUBLE_EQ(Stored(GPGSIds::achievement_find_master).percentCompleted, 50);
}

TEST_F(LocalGameServiceTest, FileThatIsNotADatabaseIsMovedAside) {
  scene.DestroyImmediate(&gs->gameObject());
  const std::string file = env.dataDir / "gameservice.db";
  // SQLite expects its own header at the start of a file, and 4096 times 'x' has none. The
  // temporary stream closes at the end of this statement, so the bytes are on disk before the
  // service opens the file.
  std::ofstream(file, std::ios::binary) << std::string(4096, 'x');
  gs = Make();
  // The path is unchanged: the bad file is renamed and a new database takes its place, so the
  // service keeps working on disk.
  EXPECT_EQ(gs->databaseFile(), file);
  EXPECT_TRUE(log.Contains("was not a database"));
  int aside = 0;
  // Only the start of the name is compared, as the part after "corrupt-" varies.
  for (const auto& e : std::filesystem::directory_iterator(env.dataDir.path()))
    aside += e.path().filename().string().rfind("gameservice.db.corrupt-", 0) == 0 ? 1 : 0;
  EXPECT_EQ(aside, 1);
  SignIn();
  EXPECT_TRUE(Report(GPGSIds::achievement_find_master, 10));
}

TEST_F(LocalGameServiceTest, UnusableFileKeepsRecordsInMemory) {
  scene.DestroyImmediate(&gs->gameObject());
  LocalGameService* s = LocalGameService::Ensure(scene);
  // SQLite creates a missing file but not missing folders, so this path cannot be opened. It must
  // be set before the service is initialised, which is why `Make` is not used here.
  s->dbPath = env.dataDir / "missing/folder/gameservice.db";
  s->InitializeInstance(GameServiceConfig{});
  s->Activate();
  gs = s;
  // An empty path is how the service tells that its records are not on disk. Reports are still
  // accepted and can be read back, as the rest of the test shows.
  EXPECT_TRUE(gs->databaseFile().empty());
  EXPECT_TRUE(log.Contains("records kept in memory"));
  SignIn();
  EXPECT_TRUE(Report(GPGSIds::achievement_find_master, 30));
  EXPECT_DOUBLE_EQ(Stored(GPGSIds::achievement_find_master).percentCompleted, 30);
}

TEST_F(LocalGameServiceTest, DebugLogNamesTheAchievementNotTheSettings) {
  // Switched on before signing in, so the lines logged during sign-in are searched as well.
  gs->SetDebugLogEnabled(true);
  SignIn();
  Report(GPGSIds::achievement_find_master, 40);
  EXPECT_TRUE(log.Contains("achievement_find_master 40.00% stored"));
  for (const auto& l : log.Lines()) EXPECT_EQ(l.text.find("testkeyabc"), std::string::npos);
}

// Every achievement the game raises has a name, a line on how it is earned (with its number of
// steps where it has them) and a medal of its own; the closed ones share the secret texts.
TEST_F(LocalGameServiceTest, EveryAchievementHasItsTextsAndMedal) {
  // Both sets find duplicates through `insert(...).second`, which is false when the value is
  // already there.
  std::set<int> names;
  std::set<std::string> medals;
  for (const GPGSIds::Entry& e : GPGSIds::All()) {
    if (e.kind == GPGSIds::eKind::Leaderboard) continue;
    SCOPED_TRACE(e.name);
    const LocalGameService::AchievementTexts t = LocalGameService::TextsOf(e.name);
    // Closed achievements are told by "closed" in their constant's name. They are left out of the
    // unique-name check because they all share one text.
    const bool closed = std::string_view(e.name).find("closed") != std::string_view::npos;
    if (closed) {
      EXPECT_EQ(t.name, eStringIndex::GsSecretName);
    } else {
      EXPECT_NE(t.name, eStringIndex::GsSecretName);
      EXPECT_TRUE(names.insert(static_cast<int>(t.name)).second) << "name shared";
      EXPECT_FALSE(LangManager::GetString(t.name).empty());
      EXPECT_FALSE(LangManager::GetString(t.how).empty());
    }
    // Only achievements counted in steps carry a number for their text; for the other kinds it
    // must be 0.
    EXPECT_EQ(t.number, e.kind == GPGSIds::eKind::Steps ? e.steps : 0);
    const std::string medal = LocalGameService::MedalPicture(e.name);
    EXPECT_GE(kit::FindPicture(medal), 0) << medal << " not in the picture book";
    EXPECT_TRUE(medals.insert(medal).second);
  }
  EXPECT_EQ(medals.size(), 35u);
}

// ---- screens ----

TEST_F(LocalGameServiceTest, AchievementsScreenShowsNameHowProgressAndCompletion) {
  SignIn();
  ASSERT_TRUE(Report(GPGSIds::achievement_first_collection, 100));
  ASSERT_TRUE(Report(GPGSIds::achievement_find_master, 40));
  gs->ShowAchievementsUI();
  ASSERT_EQ(gs->showing(), LocalGameService::Screen::Achievements);
  // 35 achievements at seven to a page make five pages.
  EXPECT_EQ(gs->pageCount(), 5);
  // Only completed achievements count here; the one at 40% does not.
  EXPECT_EQ(gs->SummaryText(), "Unlocked  1 / 35");
  const auto first = gs->AchievementRowView(0);
  EXPECT_TRUE(first.visible);
  EXPECT_EQ(first.name, "First Find");
  EXPECT_EQ(first.how, "Win your first collectible.");
  EXPECT_EQ(first.icon, "ach_first_collection");
  EXPECT_TRUE(first.completed);
  EXPECT_EQ(first.percent, "100%");
  EXPECT_FLOAT_EQ(first.progress, 1);
  const auto second = gs->AchievementRowView(1);
  EXPECT_EQ(second.name, "Master Collector");
  EXPECT_FALSE(second.completed);
  EXPECT_EQ(second.percent, "0%");

  ASSERT_TRUE(Tap("gs.next"));
  EXPECT_EQ(gs->page(), 1);
  EXPECT_EQ(gs->AchievementRowView(0).name, "Champion Finder");
  EXPECT_EQ(gs->AchievementRowView(0).how, "Clear 50 stages.");
  // find_master is the 7th achievement: last row of the first page.
  ASSERT_TRUE(Tap("gs.prev"));
  const auto finder = gs->AchievementRowView(6);
  EXPECT_EQ(finder.name, "Finder");
  EXPECT_EQ(finder.how, "Clear 10 stages.");
  EXPECT_EQ(finder.percent, "40%");
  EXPECT_NEAR(finder.progress, 0.4f, 1e-6);
  EXPECT_FALSE(Tap("gs.prev")) << "no page before the first";

  // More taps than there are pages: from page 0 only four can take effect, and the rest must
  // neither wrap round nor run past page 4.
  for (int i = 0; i < 10; ++i) Tap("gs.next");
  EXPECT_EQ(gs->page(), 4);
  // The last page ends with the five closed achievements, secret: their lock medals and no progress.
  EXPECT_EQ(gs->AchievementRowView(0).name, "Bomb Lord");
  // The last page starts at index 28, so its rows 2 to 6 are indexes 30 to 34, the five closed
  // ones. Their medals are numbered from 1, hence `row - 1`: row 2 shows medal 1 and row 6 medal
  // 5.
  for (int row = 2; row < LocalGameService::RowsPerPage; ++row) {
    const auto v = gs->AchievementRowView(row);
    EXPECT_TRUE(v.secret) << row;
    EXPECT_EQ(v.name, "Secret achievement") << row;
    EXPECT_EQ(v.how, "Keep playing to find it.") << row;
    EXPECT_EQ(v.percent, "") << row;
    EXPECT_EQ(v.icon, "ach_its_a_closed_achievement_" + std::to_string(row - 1)) << row;
  }

  ASSERT_TRUE(Tap("gs.close"));
  EXPECT_EQ(gs->showing(), LocalGameService::Screen::None);
}

// The screen up follows a change of language on the next frame, its fixed texts and its rows.
TEST_F(LocalGameServiceTest, ScreensFollowALanguageChange) {
  SignIn();
  gs->ShowAchievementsUI();
  ASSERT_EQ(gs->AchievementRowView(0).name, "First Find");
  LangManager::Manager->ChangeNationCode(eNATIONCODE::RU);
  Frames(scene, 1);
  EXPECT_EQ(gs->AchievementRowView(0).name, LangManager::GetString(eStringIndex::AchFirstCollection));
  // Without this check the comparison above would also pass if the language had not changed at
  // all.
  EXPECT_NE(gs->AchievementRowView(0).name, "First Find");
  // Only the start is compared, since the counts follow the translated word.
  EXPECT_EQ(gs->SummaryText().rfind(std::string(LangManager::GetString(eStringIndex::GsUnlocked)), 0), 0u);
  gs->ShowLeaderboardUI();
  std::vector<kit::Label*> labels;
  gs->gameObject().GetComponentsInChildren(labels);
  std::set<std::string> shown;
  for (const kit::Label* l : labels) shown.insert(l->text());
  for (eStringIndex id : {eStringIndex::GsLeaderboard, eStringIndex::GsNoScores, eStringIndex::Close})
    EXPECT_TRUE(shown.count(std::string(LangManager::GetString(id)))) << LangManager::GetString(id);
  // Nothing on either screen stays in English.
  for (const kit::Label* l : labels) EXPECT_TRUE(svctest::ReadsAsRussian(l->text())) << l->gameObject().name << " " << l->text();
  gs->ShowAchievementsUI();
  // `NextPage` runs after each page has been checked, so the first page is covered too and the
  // last call comes when no page is left to check.
  for (int page = 0; page < gs->pageCount(); ++page, gs->NextPage()) {
    labels.clear();
    gs->gameObject().GetComponentsInChildren(labels);
    for (const kit::Label* l : labels) EXPECT_TRUE(svctest::ReadsAsRussian(l->text())) << l->gameObject().name << " " << l->text();
  }
  // Back to English, which the literal texts in the other tests expect.
  LangManager::Manager->ChangeNationCode(eNATIONCODE::EN);
}

TEST_F(LocalGameServiceTest, ScreensBlockTheGameAndCloseWithTheBackKey) {
  BackKeyScript::Init();
  // Stands in for any button of the game beneath the screens. The same tap fails while a screen is
  // up and works once it is closed, so it is the screen that blocks it.
  auto* play = scene.CreateObject("play")->AddComponent<kit::Button>();
  play->name = "title.play";
  play->gameObject().transform.localPosition = {360, 1120, 0};
  SignIn();
  gs->ShowLeaderboardUI();
  ASSERT_EQ(gs->showing(), LocalGameService::Screen::Leaderboard);
  EXPECT_FALSE(Tap("title.play"));
  svctest::PressBack(scene);
  EXPECT_EQ(gs->showing(), LocalGameService::Screen::None);
  EXPECT_TRUE(Tap("title.play"));
  gs->ShowAchievementsUI();
  svctest::PressBack(scene);
  EXPECT_EQ(gs->showing(), LocalGameService::Screen::None);
  // A closed screen must also give up its claim on the back key, or the next press would go to a
  // screen no longer showing.
  EXPECT_EQ(BackKeyScript::Manager->nowBackObject, nullptr);
}

TEST_F(LocalGameServiceTest, LeaderboardScreenListsTheBestScores) {
  SignIn();
  // A best score of 0 is stored but takes no place on the board.
  ASSERT_TRUE(Score(GPGSIds::leaderboard_high_level, 0));
  gs->ShowLeaderboardUI();
  // No scores yet: the empty state and not a single row (no row of 0).
  EXPECT_TRUE(gs->leaderboardEmpty());
  EXPECT_TRUE(gs->ScoreRowsShown().empty());
  EXPECT_EQ(gs->LeaderboardRowText(0), "");
  gs->CloseScreen();
  EXPECT_FALSE(gs->leaderboardEmpty()) << "only while the screen is up";
  // Reported in rising order, so the order on the board must come from sorting. Of 1,000 to 12,000
  // the ten best are shown, ending at 3,000; 1,000, 2,000 and the earlier 0 drop off.
  for (int64_t s = 1; s <= 12; ++s) Score(GPGSIds::leaderboard_high_level, s * 1000);
  gs->ShowLeaderboardUI();
  EXPECT_FALSE(gs->leaderboardEmpty());
  const auto rows = gs->ScoreRowsShown();
  ASSERT_EQ(rows.size(), 10u);
  EXPECT_EQ(rows[0].rank, "1");
  EXPECT_EQ(rows[0].who, "You");
  EXPECT_EQ(rows[0].score, "12,000");
  EXPECT_EQ(gs->LeaderboardRowText(0), "12,000");
  EXPECT_EQ(gs->LeaderboardRowText(9), "3,000");
  // A row past the end gives an empty text, just as a row does when the board is not up.
  EXPECT_EQ(gs->LeaderboardRowText(10), "");
  // Opening the other screen replaces this one.
  gs->ShowAchievementsUI();
  EXPECT_EQ(gs->showing(), LocalGameService::Screen::Achievements);
  EXPECT_EQ(gs->LeaderboardRowText(0), "");
}

TEST_F(LocalGameServiceTest, ScreensDrawOverThePanels) {
  SignIn();
  gs->ShowAchievementsUI();
  eng::DrawList list;
  eng::CollectDrawList(scene, list);
  // An empty list would let the loop below pass without checking anything.
  ASSERT_FALSE(list.cmds().empty());
  // The fixture puts nothing else to draw in the scene, so every command comes from the service's
  // screen and none may fall below layer 900.
  for (const eng::DrawCmd& c : list.cmds()) {
    EXPECT_EQ(c.space, eng::DrawSpace::Interface);
    EXPECT_GE(c.layer, 900);
  }
}

// The front on the local service, as the desktop game runs it.
TEST_F(LocalGameServiceTest, FrontEndToEnd) {
  UserInfo::Init();
  GameServicePlatform::Init();
  GameServicePlatform* front = GameServicePlatform::Manager;
  ASSERT_NE(front, nullptr);
  // The front must pick up the service the fixture made. A second one would leave the checks on
  // `gs` looking at the wrong object.
  EXPECT_EQ(front->GooglePlatform->client, gs) << "the one local service";
  EXPECT_TRUE(gs->active());
  EXPECT_TRUE(gs->debugLog());

  front->SignIn();
  RunFor(scene, 1);
  EXPECT_TRUE(log.Contains("Google SignIn Success"));
  // The front loads the achievement list as part of signing in, without a separate call from the
  // test.
  EXPECT_EQ(front->GooglePlatform->AchievementList.size(), 35u);

  // The starting count is taken first, so the check below measures only the reward of one gem.
  const int gems = UserInfo::Manager->GemCount;
  front->AchievementProgress(GPGSIds::achievement_so_so_award);
  Frames(scene, 2);
  EXPECT_EQ(UserInfo::Manager->GemCount, gems + 1);
  EXPECT_TRUE(eng::Prefs::HasKey(GPGSIds::achievement_so_so_award));
  EXPECT_TRUE(Stored(GPGSIds::achievement_so_so_award).completed);

  // No frame runs between the five calls, so each is made before the earlier ones are answered.
  // The steps must add up regardless and complete the achievement.
  for (int i = 0; i < 5; ++i) front->IncrementAchievement(GPGSIds::achievement_im_time_traveler, 5);
  Frames(scene, 2);
  EXPECT_TRUE(Stored(GPGSIds::achievement_im_time_traveler).completed);
  EXPECT_TRUE(eng::Prefs::HasKey(GPGSIds::achievement_im_time_traveler));

  front->ReportScore(GPGSIds::leaderboard_high_level, 4321);
  // Checked with no frame in between: the score is stored by the time the call returns.
  ASSERT_EQ(gs->TopScores(GPGSIds::leaderboard_high_level, 1).size(), 1u);

  front->ShowLeadboard();
  EXPECT_EQ(gs->showing(), LocalGameService::Screen::Leaderboard);
  EXPECT_EQ(gs->LeaderboardRowText(0), "4,321");
}

TEST_F(LocalGameServiceTest, FrontWithFailingSignIn) {
  // Set before the front signs in. The fixture's service already exists, but it reads the switch
  // only at sign-in.
  eng::Settings::Set("gameservice.fail_signin", "true");
  UserInfo::Init();
  GameServicePlatform::Init();
  GameServicePlatform* front = GameServicePlatform::Manager;
  front->SignIn();
  RunFor(scene, 1);
  EXPECT_TRUE(log.Contains("Google SignIn Failed"));
  front->AchievementProgress(GPGSIds::achievement_so_so_award);
  Frames(scene, 2);
  EXPECT_FALSE(Stored(GPGSIds::achievement_so_so_award).completed) << "dropped while signed out";
  // Asking for a screen while signed out is harmless through the front as well: nothing opens.
  front->ShowAchievementsUI();
  EXPECT_EQ(gs->showing(), LocalGameService::Screen::None);
}

}  // namespace
