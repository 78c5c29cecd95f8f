// The game-service front and its back ends over a scripted client: start-up, sign-in, the loaded
// achievement list, one-shot and incremental reports, finished marks, rewards and listeners.
#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cmath>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "core/GPGSIds.h"
#include "core/SmartPlayerPrefs.h"
#include "core/UserInfo.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Prefs.h"
#include "engine/Random.h"
#include "engine/Settings.h"
#include "services/AppleGamePlayServiceMgr.h"
#include "services/BaseGamePlayServiceMgr.h"
#include "services/GameServiceClient.h"
#include "services/GameServicePlatform.h"
#include "services/GoogleGamePlayServiceMgr.h"
#include "services/LocalGameService.h"
#include "services_test_support.h"
#include "dying_store_support.h"

namespace {

// A client whose answers the test gives.
class ScriptedClient : public GameServiceClient {
 public:
  // `done` is empty when the caller sent the report without wanting an answer, so a test can tell
  // by it whether the back end treats the report as a completion.
  struct Report {
    std::string id;
    double percent;
    Done done;
  };
  bool initialized = false, debug = false, active = false, authenticated = false;
  // Requests are held here instead of being answered on the spot. A test can therefore look at the
  // state between a request and its answer, and pick the moment and the outcome of that answer.
  std::vector<Done> auths;
  std::vector<RecordsLoaded> loads;
  std::vector<Report> reports;
  std::vector<std::pair<std::string, int64_t>> scores;
  int achievementScreens = 0, leaderboardScreens = 0;

  void InitializeInstance(const GameServiceConfig&) override { initialized = true; }
  void SetDebugLogEnabled(bool on) override { debug = on; }
  void Activate() override { active = true; }
  bool IsAuthenticated() const override { return authenticated; }
  void Authenticate(Done done) override { auths.push_back(std::move(done)); }
  void LoadAchievements(RecordsLoaded loaded) override { loads.push_back(std::move(loaded)); }
  void ReportProgress(const std::string& id, double percent, Done done) override {
    reports.push_back({id, percent, std::move(done)});
  }
  // The callback of a score is thrown away, so a score cannot be answered; tests can check just
  // what was sent.
  void ReportScore(const std::string& id, int64_t score, Done) override { scores.emplace_back(id, score); }
  void ShowAchievementsUI() override { ++achievementScreens; }
  void ShowLeaderboardUI() override { ++leaderboardScreens; }

  // Answers the oldest waiting sign-in. The callback is moved out and erased before it runs,
  // because it may issue new requests on this client. `authenticated` is set first, so code inside
  // the callback that asks IsAuthenticated already sees the new state. An ASSERT here ends this
  // helper, not the test that called it.
  void AnswerSignIn(bool ok) {
    ASSERT_FALSE(auths.empty());
    Done d = std::move(auths.front());
    auths.erase(auths.begin());
    authenticated = ok;
    if (d) d(ok);
  }
  // Hands the caller's pointer to the oldest waiting load. Like the sign-in answer it removes the
  // request first, so an empty `loads` afterwards means that no further load was asked for.
  void AnswerLoad(const std::vector<AchievementRecord>* records) {
    ASSERT_FALSE(loads.empty());
    RecordsLoaded l = std::move(loads.front());
    loads.erase(loads.begin());
    l(records);
  }
  // Reports stay in the list after their answer, unlike sign-ins and loads. Index `i` is thus the
  // sending order counted from 0, and `reports.size()` is the number sent since the test began or
  // last cleared the list.
  void AnswerReport(size_t i, bool ok) {
    ASSERT_LT(i, reports.size());
    ASSERT_TRUE(reports[i].done) << "report " << i << " awaits no answer";
    reports[i].done(ok);
  }
};

// Every achievement of the game at 0 percent.
std::vector<AchievementRecord> AllAtZero() {
  std::vector<AchievementRecord> r;
  // Leaderboards share the identifier table with the achievements and have to be left out, as they
  // have no progress record.
  for (const GPGSIds::Entry& e : GPGSIds::All())
    if (e.kind != GPGSIds::eKind::Leaderboard) r.push_back({*e.id, 0, false, false});
  return r;
}

// The listener the header registers.
struct Header : eng::Component {
  // A second method, Other, sits beside RefreshCount so that a test can register two different
  // operations of one and the same object.
  int refreshes = 0;
  void RefreshCount() { ++refreshes; }
  void Other() {}
};

// Reads the preference store and not the profile in memory, so it shows whether a reward was
// really saved. The default of -1 sets a missing key apart from a stored count of 0.
int StoredGems() { return SmartPlayerPrefs::GetInt("GemCount", -1); }

// Shared fixture. `env` is declared first, so it is set up before the scene, client and log
// capture and torn down after them. The constructor body runs once all members exist, which lets
// UserInfo::Init work inside the prepared environment.
class GameServiceTest : public ::testing::Test {
 protected:
  GameServiceTest() { UserInfo::Init(); }

  svctest::ServicesEnv env;
  eng::Scene scene;
  ScriptedClient client;
  // These four pointers stay null until StartUp fills them in, and `google` is still null after
  // StartUp(false). Tests that skip StartUp must not use them.
  GameServicePlatform* front = nullptr;
  BaseGamePlayServiceMgr* nullBack = nullptr;
  GoogleGamePlayServiceMgr* google = nullptr;
  AppleGamePlayServiceMgr* apple = nullptr;
  eng::LogCapture log;

  // The front and its three back ends wired as in the scene, then brought up.
  void StartUp(bool withGoogle = true) {
    // The back ends are created beneath the front's object and assigned by hand before Init runs.
    // Both real back ends share the one scripted client, so a request from either lands in the
    // same lists.
    eng::GameObject* o = scene.CreateObject("GameServicePlatform");
    front = o->AddComponent<GameServicePlatform>();
    nullBack = scene.CreateObject("NullPlatform", o)->AddComponent<BaseGamePlayServiceMgr>();
    apple = scene.CreateObject("ApplePlatform", o)->AddComponent<AppleGamePlayServiceMgr>();
    apple->client = &client;
    front->NullPlatform = nullBack;
    front->ApplePlatform = apple;
    // Without a Google back end the front is expected to fall back to the null one.
    if (withGoogle) {
      google = scene.CreateObject("GooglePlatform", o)->AddComponent<GoogleGamePlayServiceMgr>();
      google->client = &client;
      front->GooglePlatform = google;
    }
    GameServicePlatform::Init();
    // Confirms that Init took up the front already in the scene rather than making another. A
    // failure returns from StartUp alone, so the calling test would still go on.
    ASSERT_EQ(GameServicePlatform::Manager, front);
  }
  // Signed in with every achievement loaded at 0 percent.
  void SignedInWithList(std::vector<AchievementRecord> records = AllAtZero()) {
    // The order is fixed: the load request exists only after a successful sign-in, so AnswerLoad
    // would find nothing to answer if it came earlier. `records` is a by-value parameter and so
    // outlives the answer that points to it.
    StartUp();
    front->SignIn();
    client.AnswerSignIn(true);
    client.AnswerLoad(&records);
  }
  UserInfo& Profile() { return *UserInfo::Manager; }
  int Items() const {
    return std::accumulate(UserInfo::Manager->ItemArray.begin(), UserInfo::Manager->ItemArray.end(), 0);
  }
};

// Covers the state right after Init: platform, chosen back end, client set-up, and which objects
// are active or static.
TEST_F(GameServiceTest, StartupChoosesAndroidWithTheGoogleBackEnd) {
  StartUp();
  EXPECT_EQ(front->m_Platform, GameServicePlatform::ePlatform::android);
  EXPECT_EQ(front->NowPlatform, google);
  EXPECT_TRUE(front->gameObject().persistent());
  EXPECT_TRUE(front->gameObject().isStatic);
  EXPECT_TRUE(client.initialized);
  EXPECT_TRUE(client.debug);
  EXPECT_TRUE(client.active);
  EXPECT_TRUE(google->gameObject().activeSelf());
  EXPECT_TRUE(google->gameObject().isStatic);
  EXPECT_FALSE(apple->gameObject().activeSelf()) << "the Apple back end is switched off";
  EXPECT_TRUE(apple->gameObject().isStatic);
  EXPECT_FALSE(front->m_bSignInit);
  EXPECT_TRUE(client.auths.empty()) << "start-up does not sign in";
}

TEST_F(GameServiceTest, PlatformValues) {
  EXPECT_EQ(static_cast<int>(GameServicePlatform::ePlatform::editor), 0);
  EXPECT_EQ(static_cast<int>(GameServicePlatform::ePlatform::android), 1);
  EXPECT_EQ(static_cast<int>(GameServicePlatform::ePlatform::ios), 2);
  EXPECT_EQ(static_cast<int>(GameServicePlatform::ePlatform::none), 3);
}

TEST_F(GameServiceTest, InitCreatesTheFrontWithItsBackEndsOnce) {
  // StartUp is left out on purpose. With no front in the scene, Init has to build the object and
  // all three back ends itself.
  GameServicePlatform::Init();
  GameServicePlatform* f = GameServicePlatform::Manager;
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->gameObject().name, "GameServicePlatform");
  ASSERT_NE(f->GooglePlatform, nullptr);
  ASSERT_NE(f->ApplePlatform, nullptr);
  ASSERT_NE(f->NullPlatform, nullptr);
  EXPECT_EQ(f->NowPlatform, f->GooglePlatform);
  // No client was assigned here, so the Google back end is expected to come with the local service
  // as its client.
  EXPECT_NE(dynamic_cast<LocalGameService*>(f->GooglePlatform->client), nullptr);
  GameServicePlatform::Init();
  EXPECT_EQ(GameServicePlatform::Manager, f);
  std::vector<GameServicePlatform*> all;
  scene.FindObjectsOfType(all, true);
  EXPECT_EQ(all.size(), 1u);
}

// Walks through three requests. The first sends a sign-in, whose success asks for the list; the
// second finds the player signed in and sets `m_bSignInit`; the later ones send nothing more to
// the client.
TEST_F(GameServiceTest, SignInSuccessLoadsTheListAndThenSignInIsDone) {
  StartUp();
  front->SignIn();
  ASSERT_EQ(client.auths.size(), 1u);
  client.AnswerSignIn(true);
  EXPECT_TRUE(log.Contains("Google SignIn Success"));
  EXPECT_EQ(client.loads.size(), 1u);
  EXPECT_FALSE(front->m_bSignInit) << "set by the next request that finds the player signed in";
  front->SignIn();
  EXPECT_TRUE(front->m_bSignInit);
  front->SignIn();
  front->ShowAchievementsUI();
  EXPECT_TRUE(client.auths.empty()) << "no further sign-in";
}

// A failure must not be remembered as final. AnswerSignIn removes the request it answers, so a
// size of 1 after each step means exactly one new sign-in, whether it came from SignIn, the
// achievement screen or the leaderboard.
TEST_F(GameServiceTest, FailedSignInIsLoggedAndAskedAgainNextTime) {
  StartUp();
  front->SignIn();
  client.AnswerSignIn(false);
  EXPECT_TRUE(log.Contains("Google SignIn Failed"));
  EXPECT_TRUE(client.loads.empty());
  EXPECT_FALSE(front->m_bSignInit);
  front->ShowAchievementsUI();
  EXPECT_EQ(client.auths.size(), 1u);
  client.AnswerSignIn(false);
  front->ShowLeadboard();
  EXPECT_EQ(client.auths.size(), 1u);
  client.AnswerSignIn(false);
  front->SignIn();
  EXPECT_EQ(client.auths.size(), 1u);
}

// The sign-in is left unanswered throughout, so both screens must open while the player is still
// signed out.
TEST_F(GameServiceTest, ScreensOpenAtOnceWithoutWaitingForTheSignIn) {
  StartUp();
  front->ShowAchievementsUI();
  EXPECT_EQ(client.auths.size(), 1u);
  EXPECT_EQ(client.achievementScreens, 1);
  front->ShowLeadboard();
  EXPECT_EQ(client.leaderboardScreens, 1);
}

TEST_F(GameServiceTest, ReportsAreDroppedWhileNotSignedIn) {
  StartUp();
  std::vector<AchievementRecord> records = AllAtZero();
  // The list is given straight to the back end, past the sign-in. That leaves the missing sign-in
  // as the one reason for the reports to be dropped; otherwise an empty list could explain it too.
  google->loadAchievements(&records);
  front->AchievementProgress(GPGSIds::achievement_so_so_award);
  front->IncrementAchievement(GPGSIds::achievement_find_master, 10);
  front->ReportScore(GPGSIds::leaderboard_high_level, 500);
  EXPECT_TRUE(client.reports.empty());
  EXPECT_TRUE(client.scores.empty());
  EXPECT_DOUBLE_EQ(google->AchievementList[GPGSIds::achievement_find_master].percentCompleted, 0)
      << "not even counted locally";
}

TEST_F(GameServiceTest, ScoreGoesToTheLeaderboardWithoutAnAnswer) {
  SignedInWithList();
  // The score is larger than 2147483647, the highest 32-bit signed value, so a narrowing to `int`
  // anywhere on the way would change the number and fail the test.
  front->ReportScore(GPGSIds::leaderboard_high_level, 123456789012LL);
  ASSERT_EQ(client.scores.size(), 1u);
  EXPECT_EQ(client.scores[0].first, "CgkTest_board");
  EXPECT_EQ(client.scores[0].second, 123456789012LL);
}

// `percent` and `completed` go into the loaded record; `finished` is the outcome expected from
// them.
struct LoadCase {
  const char* name;
  double percent;
  bool completed;
  bool finished;
};

class GameServiceLoad : public GameServiceTest, public ::testing::WithParamInterface<LoadCase> {};

// A record counts as finished when it is flagged completed or lies strictly above 99.9999 percent.
// So 99.99995 is finished and 99.9999 is not, while 10 percent with the flag set is. The list
// entry, the stored mark and IsFinishedAchievement must all agree.
TEST_P(GameServiceLoad, RecordsAtTheEdgeOfCompletion) {
  StartUp();
  const std::string id = GPGSIds::achievement_first_collection;
  std::vector<AchievementRecord> records{{id, GetParam().percent, GetParam().completed, false}};
  google->loadAchievements(&records);
  ASSERT_EQ(google->AchievementList.count(id), 1u);
  EXPECT_EQ(google->AchievementList[id].completed, GetParam().finished);
  EXPECT_EQ(eng::Prefs::HasKey(id), GetParam().finished);
  if (GetParam().finished) {
    // The default is 0, so reading 1 proves that the mark was stored with that value.
    EXPECT_EQ(eng::Prefs::GetInt(id, 0), 1);
  }
  EXPECT_EQ(google->IsFinishedAchievement(id), GetParam().finished);
}

INSTANTIATE_TEST_SUITE_P(Records, GameServiceLoad,
                         ::testing::Values(LoadCase{"Zero", 0, false, false},
                                           LoadCase{"JustAboveTheMark", 99.99995, false, true},
                                           LoadCase{"ExactlyTheMark", 99.9999, false, false},
                                           LoadCase{"Full", 100, false, true},
                                           LoadCase{"MarkedCompleted", 10, true, true}),
                         [](const auto& row) { return std::string(row.param.name); });

// An empty or null answer is treated as no news and leaves the earlier list alone. A non-empty
// answer replaces it whole: after a single record arrives, the size is 1 and the old entries are
// gone.
TEST_F(GameServiceTest, EmptyOrMissingAnswerKeepsTheList) {
  StartUp();
  std::vector<AchievementRecord> records = AllAtZero();
  google->loadAchievements(&records);
  const size_t n = google->AchievementList.size();
  std::vector<AchievementRecord> none;
  google->loadAchievements(&none);
  google->loadAchievements(nullptr);
  EXPECT_EQ(google->AchievementList.size(), n);
  // A new answer replaces the list.
  std::vector<AchievementRecord> one{{GPGSIds::achievement_so_so_award, 50, false, false}};
  google->loadAchievements(&one);
  EXPECT_EQ(google->AchievementList.size(), 1u);
}

TEST_F(GameServiceTest, LoadFlushesTheStore) {
  // Passes each call on to a memory store and counts the flushes, which the memory store alone
  // would not reveal.
  struct CountingStore : eng::PrefStore {
    eng::MemoryPrefStore m;
    int flushes = 0;
    bool HasKey(std::string_view k) const override { return m.HasKey(k); }
    int GetInt(std::string_view k, int d) const override { return m.GetInt(k, d); }
    float GetFloat(std::string_view k, float d) const override { return m.GetFloat(k, d); }
    std::string GetString(std::string_view k, std::string_view d) const override { return m.GetString(k, d); }
    void SetInt(std::string_view k, int v) override { m.SetInt(k, v); }
    void SetFloat(std::string_view k, float v) override { m.SetFloat(k, v); }
    void SetString(std::string_view k, std::string_view v) override { m.SetString(k, v); }
    void DeleteKey(std::string_view k) override { m.DeleteKey(k); }
    void DeleteAll() override { m.DeleteAll(); }
    void Flush() override { ++flushes; }
  };
  auto store = std::make_shared<CountingStore>();
  // The previous store is kept so that it can be put back at the end; otherwise later code would
  // go on using this one. The swap comes before StartUp, so flushes made during start-up would be
  // counted as well.
  auto old = eng::Prefs::Use(store);
  StartUp();
  std::vector<AchievementRecord> records{{GPGSIds::achievement_so_so_award, 100, true, false}};
  google->loadAchievements(&records);
  EXPECT_EQ(store->flushes, 1);
  EXPECT_TRUE(store->m.HasKey(GPGSIds::achievement_so_so_award));
  eng::Prefs::Use(old);
}

TEST_F(GameServiceTest, BaseAchievementFromAnEmptyRecordKeepsItsDefaults) {
  BaseAchievement a(nullptr);
  EXPECT_EQ(a.id, "");
  EXPECT_EQ(a.percentCompleted, 0);
  EXPECT_FALSE(a.completed);
  EXPECT_FALSE(a.hidden);
  AchievementRecord r{"x", 42.5, true, true};
  BaseAchievement b(&r);
  EXPECT_EQ(b.id, "x");
  EXPECT_EQ(b.percentCompleted, 42.5);
  EXPECT_TRUE(b.completed);
  EXPECT_TRUE(b.hidden);
  // A percentage that is not a number must become 0. Comparisons with NaN are false and sums with
  // it stay NaN, so progress could never reach completion from there.
  AchievementRecord bad{"y", std::nan(""), false, false};
  EXPECT_EQ(BaseAchievement(&bad).percentCompleted, 0);
}

// Sending and finishing are two separate steps: the report goes out at once, but the stored mark
// and the gem wait for a successful answer. After that the mark blocks any further report.
TEST_F(GameServiceTest, OneShotSuccessFinishesAndRewards) {
  SignedInWithList();
  const int gems = Profile().GemCount;
  front->AchievementProgress(GPGSIds::achievement_so_so_award);
  ASSERT_EQ(client.reports.size(), 1u);
  EXPECT_EQ(client.reports[0].id, "CgkTest_soso");
  EXPECT_DOUBLE_EQ(client.reports[0].percent, 100.0);
  EXPECT_FALSE(google->IsFinishedAchievement(GPGSIds::achievement_so_so_award)) << "not before the answer";
  client.AnswerReport(0, true);
  EXPECT_TRUE(eng::Prefs::HasKey("CgkTest_soso"));
  EXPECT_EQ(Profile().GemCount, gems + 1);
  EXPECT_EQ(StoredGems(), gems + 1) << "the profile is saved";
  // Never reported again.
  front->AchievementProgress(GPGSIds::achievement_so_so_award);
  EXPECT_EQ(client.reports.size(), 1u);
}

// A refused report leaves neither mark nor reward, so the next call sends it afresh. The new
// report has index 1 because the failed one stays in the client's list.
TEST_F(GameServiceTest, FailedOneShotIsSentAgainNextTime) {
  SignedInWithList();
  const int gems = Profile().GemCount;
  front->AchievementProgress(GPGSIds::achievement_excellent_award);
  client.AnswerReport(0, false);
  EXPECT_EQ(Profile().GemCount, gems);
  EXPECT_FALSE(eng::Prefs::HasKey(GPGSIds::achievement_excellent_award));
  front->AchievementProgress(GPGSIds::achievement_excellent_award);
  ASSERT_EQ(client.reports.size(), 2u);
  client.AnswerReport(1, true);
  EXPECT_EQ(Profile().GemCount, gems + 1);
}

// Both reports go out because the mark is set by an answer and not by sending. The second success
// must then find the achievement already finished and pay nothing.
TEST_F(GameServiceTest, TwoReportsBeforeTheAnswerRewardOnce) {
  SignedInWithList();
  const int gems = Profile().GemCount;
  front->AchievementProgress(GPGSIds::achievement_its_a_shame_award);
  front->AchievementProgress(GPGSIds::achievement_its_a_shame_award);
  ASSERT_EQ(client.reports.size(), 2u);
  client.AnswerReport(0, true);
  client.AnswerReport(1, true);
  EXPECT_EQ(Profile().GemCount, gems + 1);
}

TEST_F(GameServiceTest, FinishedInAnEarlierRunIsNeverReportedEvenBeforeTheList) {
  // A mark stored before start-up stands in for an earlier run. The server list loaded later still
  // says 0 percent, and that must not undo the mark or let a report through.
  eng::Prefs::SetInt(GPGSIds::achievement_so_so_award, 1);
  StartUp();
  front->SignIn();
  client.AnswerSignIn(true);
  front->AchievementProgress(GPGSIds::achievement_so_so_award);  // list not loaded yet
  std::vector<AchievementRecord> records = AllAtZero();
  client.AnswerLoad(&records);
  front->AchievementProgress(GPGSIds::achievement_so_so_award);
  front->IncrementAchievement(GPGSIds::achievement_so_so_award, 1);
  EXPECT_TRUE(client.reports.empty());
  EXPECT_TRUE(google->IsFinishedAchievement(GPGSIds::achievement_so_so_award));
}

// Calls made between sign-in and the arrival of the list are neither queued nor replayed. After
// the load the percentage is still 0, not the 10 that one step of ten would have given.
TEST_F(GameServiceTest, ReportsBeforeTheListIsLoadedAreLost) {
  StartUp();
  front->SignIn();
  client.AnswerSignIn(true);
  front->AchievementProgress(GPGSIds::achievement_first_collection);
  front->IncrementAchievement(GPGSIds::achievement_find_master, 10);
  EXPECT_TRUE(client.reports.empty());
  std::vector<AchievementRecord> records = AllAtZero();
  client.AnswerLoad(&records);
  EXPECT_DOUBLE_EQ(google->AchievementList[GPGSIds::achievement_find_master].percentCompleted, 0);
}

// Every incremental achievement completes on exactly its last step, and only then awaits an answer.
TEST_F(GameServiceTest, IncrementalAchievementsCompleteOnTheirLastStep) {
  SignedInWithList();
  for (const GPGSIds::Entry& e : GPGSIds::All()) {
    if (e.kind != GPGSIds::eKind::Steps) continue;
    // Cleared for each achievement, so that the number of reports equals the number of steps taken
    // on this one.
    client.reports.clear();
    for (int i = 1; i <= e.steps; ++i) {
      front->IncrementAchievement(*e.id, e.steps);
      ASSERT_EQ(client.reports.size(), static_cast<size_t>(i)) << e.name;
      const auto& r = client.reports.back();
      if (i < e.steps) {
        EXPECT_FALSE(r.done) << e.name << " step " << i << " awaits no answer";
        EXPECT_LT(r.percent, 100.0) << e.name << " step " << i;
      } else {
        EXPECT_TRUE(r.done) << e.name << " completes on step " << i;
        EXPECT_DOUBLE_EQ(r.percent, 100.0) << e.name;
      }
    }
    EXPECT_TRUE(google->AchievementList[*e.id].completed) << e.name;
    client.AnswerReport(client.reports.size() - 1, true);
    EXPECT_TRUE(google->IsFinishedAchievement(*e.id)) << e.name;
    // One step past the end. The count must stay at `e.steps`, since a finished achievement sends
    // nothing.
    front->IncrementAchievement(*e.id, e.steps);
    EXPECT_EQ(client.reports.size(), static_cast<size_t>(e.steps)) << e.name << " is done";
  }
}

TEST_F(GameServiceTest, HundredAndFiftyStepsFromZeroRewardOnce) {
  SignedInWithList();
  const std::string id = GPGSIds::achievement_an_eternal_companion_of_speedup_items;
  const int items = Items();
  for (int i = 0; i < 149; ++i) front->IncrementAchievement(id, 150);
  EXPECT_FALSE(google->AchievementList[id].completed);
  front->IncrementAchievement(id, 150);
  EXPECT_TRUE(google->AchievementList[id].completed);
  // Reports count from 0, so the 150th and completing one has index 149. It is also the one with a
  // callback to answer.
  client.AnswerReport(149, true);
  EXPECT_EQ(Items(), items + 8) << "two of each of the four items";
  front->IncrementAchievement(id, 150);
  EXPECT_EQ(Items(), items + 8);
}

// One step of ten is 100 / 10 = 10 percent, added to the loaded 80: the first call reports 90 and
// the second reaches 100 and awaits an answer. Counting from zero would have reported 10 and 20.
TEST_F(GameServiceTest, IncrementsCountFromTheLoadedPercentage) {
  SignedInWithList({{GPGSIds::achievement_find_master, 80, false, false}});
  front->IncrementAchievement(GPGSIds::achievement_find_master, 10);
  ASSERT_EQ(client.reports.size(), 1u);
  EXPECT_DOUBLE_EQ(client.reports[0].percent, 90);
  front->IncrementAchievement(GPGSIds::achievement_find_master, 10);
  EXPECT_TRUE(client.reports[1].done);
}

TEST_F(GameServiceTest, StepCountsWhoseSumRoundsBelowAHundredStillCompleteOnTime) {
  // 12 steps of 100 / 12 add up to 99.99999999999999 in double arithmetic.
  SignedInWithList();
  // A comparison with exactly 100 would leave the achievement open after the twelfth step and ask
  // the player for a thirteenth, so completion has to allow for rounding.
  for (int i = 0; i < 12; ++i) front->IncrementAchievement(GPGSIds::achievement_find_master, 12);
  EXPECT_TRUE(google->AchievementList[GPGSIds::achievement_find_master].completed);
}

// Zero steps would mean dividing 100 by 0, and a negative count would make progress run backwards.
// Identifiers that are not in the loaded list are dropped too, and none of these calls may leave a
// mark behind.
TEST_F(GameServiceTest, BadStepCountsAndIdsAreDropped) {
  SignedInWithList();
  front->IncrementAchievement(GPGSIds::achievement_find_master, 0);
  front->IncrementAchievement(GPGSIds::achievement_find_master, -5);
  front->IncrementAchievement("", 10);
  front->AchievementProgress("");
  front->AchievementProgress("no such achievement");
  EXPECT_TRUE(client.reports.empty());
  EXPECT_FALSE(eng::Prefs::HasKey(""));
}

// `constant` is the name of the identifier, looked up with FindByName, and not the identifier
// itself. `items` is the total added, while `eachAtLeast` is the least that each single kind must
// gain.
struct RewardCase {
  const char* name;
  const char* constant;
  int gems;
  int items;  // added over the four kinds
  int eachAtLeast;
  bool notifies;
};

class GameServiceReward : public GameServiceTest, public ::testing::WithParamInterface<RewardCase> {};

TEST_P(GameServiceReward, GrantsSavesAndNotifies) {
  SignedInWithList();
  Header* header = scene.CreateObject("header")->AddComponent<Header>();
  front->AddAchievementCallback(header, &Header::RefreshCount);
  // Starts from one item of each kind, four in all. For the first jackpot the total must become 8
  // and each kind at least 2, which together allow only exactly one more of each. The fifth
  // failure adds a single item of some kind, so no kind is promised a gain.
  Profile().ItemArray = {1, 1, 1, 1};
  Profile().Save();
  const int gems = Profile().GemCount;
  const GPGSIds::Entry* e = GPGSIds::FindByName(GetParam().constant);
  ASSERT_NE(e, nullptr);
  front->AchievementProgress(*e->id);
  ASSERT_EQ(client.reports.size(), 1u);
  client.AnswerReport(0, true);
  EXPECT_EQ(Profile().GemCount, gems + GetParam().gems);
  EXPECT_EQ(Items(), 4 + GetParam().items);
  for (int n : Profile().ItemArray) EXPECT_GE(n, 1 + GetParam().eachAtLeast);
  EXPECT_EQ(SmartPlayerPrefs::GetInt("itm0", -1), Profile().ItemArray[0]) << "saved";
  EXPECT_EQ(header->refreshes, GetParam().notifies ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Rewards, GameServiceReward,
    ::testing::Values(RewardCase{"SoSo", "achievement_so_so_award", 1, 0, 0, true},
                      RewardCase{"Excellent", "achievement_excellent_award", 1, 0, 0, true},
                      RewardCase{"Shame", "achievement_its_a_shame_award", 1, 0, 0, true},
                      RewardCase{"FifthFailure", "achievement_its_okay_if_you_fail", 0, 1, 0, true},
                      RewardCase{"FirstJackpot", "achievement_the_first_jackpot", 0, 4, 1, true},
                      RewardCase{"TwiceJackpots", "achievement_twice_jackpots", 0, 0, 0, false},
                      RewardCase{"FirstCollection", "achievement_first_collection", 0, 0, 0, false}),
    [](const auto& row) { return std::string(row.param.name); });

// Killed at any commit, the preference file holds an achievement's finished mark together with its
// reward, or neither (then the achievement is reported again after the restart and pays once).
TEST_F(GameServiceTest, AFinishedMarkLandsInTheFileWithItsReward) {
  // Each case plays one achievement from sign-in to reward, and the store is checked after every
  // possible kill point. The cases cover gems, a random item, one item of each kind, and a reward
  // reached through the last step.
  struct Case {
    const char* constant;
    int gems;
    int items;  // over the four kinds
  } cases[] = {
      {"achievement_excellent_award", 1, 0},
      {"achievement_its_okay_if_you_fail", 0, 1},
      {"achievement_the_first_jackpot", 0, 4},
      {"achievement_an_eternal_companion_of_bomb_items", 0, 8},  // completed by its last step
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.constant);
    const GPGSIds::Entry* e = GPGSIds::FindByName(c.constant);
    ASSERT_NE(e, nullptr);
    const std::string id = *e->id;
    // The known start is 5 gems and no stored items, so any part of a reward in the store shows up
    // as a difference from that.
    auto setUp = [] { SmartPlayerPrefs::SetInt("GemCount", 5); };
    auto play = [&] {
      // The profile is dropped and read again so that each run begins from the store, as a
      // restarted game would. The scene and client are local for the same reason and stand apart
      // from those of the fixture.
      UserInfo::ResetForTests();
      UserInfo::Init();
      eng::Scene s;
      ScriptedClient answers;
      eng::GameObject* o = s.CreateObject("GameServicePlatform");
      auto* platform = o->AddComponent<GameServicePlatform>();
      auto* back = s.CreateObject("GooglePlatform", o)->AddComponent<GoogleGamePlayServiceMgr>();
      back->client = &answers;
      platform->GooglePlatform = back;
      GameServicePlatform::Init();
      platform->SignIn();
      answers.AnswerSignIn(true);
      // A steps achievement one step short of its end.
      std::vector<AchievementRecord> records{{id, e->kind == GPGSIds::eKind::Steps ? 99.5 : 0.0, false, false}};
      // Starting from 99.5 percent, a single step completes the achievement as long as a step is
      // worth half a percent or more. That keeps each run down to one report and one answer.
      answers.AnswerLoad(&records);
      if (e->kind == GPGSIds::eKind::Steps)
        platform->IncrementAchievement(id, e->steps);
      else
        platform->AchievementProgress(id);
      ASSERT_EQ(answers.reports.size(), 1u);
      answers.AnswerReport(0, true);
      // Lets go of this run's front before its scene and client go out of scope, so that the next
      // run's Init can take up a new one.
      GameServicePlatform::ResetForTests();
    };
    // Collects the bad kill points rather than failing at the first, so that one run shows them
    // all.
    std::vector<int> torn;
    killtest::EveryKillPoint(setUp, play, [&](int k) {
      // The check reads the store and not the profile in memory, since only stored values survive
      // a kill.
      const bool mark = eng::Prefs::HasKey(id);
      const int gems = SmartPlayerPrefs::GetInt("GemCount", -1);
      int items = 0;
      for (int i = 0; i < UserInfo::ItemMax; ++i) items += SmartPlayerPrefs::GetInt("itm" + std::to_string(i), 0);
      const bool paid = mark && gems == 5 + c.gems && items == c.items;
      // INT_MAX marks the run that was not cut short, where the reward must be complete. At the
      // other points either the full reward with its mark or the untouched start of 5 gems and no
      // items is accepted; anything between is torn.
      if (k == INT_MAX)
        EXPECT_TRUE(paid) << "mark " << mark << ", gems " << gems << ", items " << items;
      else if (!paid && !(!mark && gems == 5 && items == 0))
        torn.push_back(k);
    });
    EXPECT_TRUE(torn.empty()) << "torn after commit " << ::testing::PrintToString(torn);
  }
}

TEST_F(GameServiceTest, RandomItemRewardDrawsEveryKindAndLeavesPlayAlone) {
  SignedInWithList();
  const auto play = eng::Random::Play().State();
  std::array<int, 4> counts{};
  for (int round = 0; round < 40; ++round) {
    const auto before = Profile().ItemArray;
    // Calling the reward directly skips the report and the finished mark, so the same achievement
    // can pay 40 times. If the draws are even, a given kind is missed with a chance of 0.75 to the
    // power 40, about 1 in 100000.
    front->CallbackAchievement(GPGSIds::achievement_its_okay_if_you_fail);
    for (size_t k = 0; k < 4; ++k) counts[k] += Profile().ItemArray[k] - before[k];
  }
  for (size_t k = 0; k < 4; ++k) EXPECT_GT(counts[k], 0) << "kind " << k << " never drawn in 40 rewards";
  EXPECT_EQ(counts[0] + counts[1] + counts[2] + counts[3], 40);
  EXPECT_EQ(eng::Random::Play().State(), play) << "a reward does not draw from the stream of play";
}

TEST_F(GameServiceTest, ListenersAreKeptOnceAndCalledInOrder) {
  StartUp();
  std::vector<std::string> calls;
  // Static because neither a method of a local struct nor a lambda without captures can reach the
  // test's ordinary local variables.
  static std::vector<std::string>* sink = nullptr;
  sink = &calls;
  struct A : eng::Component {
    void Hit() { sink->push_back("a"); }
  };
  auto* a = scene.CreateObject("a")->AddComponent<A>();
  auto* h = scene.CreateObject("h")->AddComponent<Header>();
  front->AddAchievementCallback(a, &A::Hit);
  // The same target with the same method is kept once, so this call adds nothing. The different
  // method of `h` and the free function do count, the empty callback does not, and that makes
  // four.
  front->AddAchievementCallback(a, &A::Hit);
  front->AddAchievementCallback(h, &Header::RefreshCount);
  front->AddAchievementCallback(h, &Header::Other);  // another operation of the same target
  // The plus sign turns the lambda into a plain function pointer, a listener that belongs to no
  // object.
  front->AddAchievementCallback(AchievementCallback(+[] { sink->push_back("free"); }));
  front->AddAchievementCallback(AchievementCallback());
  EXPECT_EQ(front->CallbackAchievementList.size(), 4u);
  front->CallbackAchievement(GPGSIds::achievement_so_so_award);
  EXPECT_EQ(calls, (std::vector<std::string>{"a", "free"}));
  EXPECT_EQ(h->refreshes, 1);

  // Removal finds the entry by target and method, just as the check for duplicates does, so a
  // freshly made pair is enough to name it.
  front->DeleteAchievementCallback(a, &A::Hit);
  EXPECT_EQ(front->CallbackAchievementList.size(), 3u);
  calls.clear();
  front->CallbackAchievement(GPGSIds::achievement_so_so_award);
  EXPECT_EQ(calls, std::vector<std::string>{"free"});
  // `sink` outlives the test while `calls` does not, so the pointer is cleared, and the list
  // emptied, before `calls` goes away.
  sink = nullptr;
  front->CallbackAchievementList.clear();
}

TEST_F(GameServiceTest, ListenerOfADestroyedObjectIsForgotten) {
  StartUp();
  auto* h = scene.CreateObject("header")->AddComponent<Header>();
  front->AddAchievementCallback(h, &Header::RefreshCount);
  scene.DestroyImmediate(&h->gameObject());
  // The entry must vanish with the object itself and not wait for the next reward.
  EXPECT_TRUE(front->CallbackAchievementList.empty());
  front->CallbackAchievement(GPGSIds::achievement_so_so_award);  // must not touch the freed header
}

TEST_F(GameServiceTest, ListenerForgottenWhenItsSceneIsUnloaded) {
  eng::Scene::RegisterScene("GameServiceTest.Other", [](eng::Scene& s) { s.CreateObject("other"); });
  StartUp();
  auto* h = scene.CreateObject("header")->AddComponent<Header>();
  front->AddAchievementCallback(h, &Header::RefreshCount);
  // Loading replaces the scene's contents. The header goes with the old scene, while the front
  // stays because start-up made its object persistent, so the surviving list must have lost the
  // entry.
  scene.LoadScene("GameServiceTest.Other");
  EXPECT_EQ(GameServicePlatform::Manager, front) << "the front survives the load";
  EXPECT_TRUE(front->CallbackAchievementList.empty());
}

// Covers an unknown identifier, an empty one, and a leaderboard, which is in the table but earns
// nothing. None may change the gems or call the listener.
TEST_F(GameServiceTest, UnknownOrRewardlessIdsGrantNothing) {
  StartUp();
  auto* h = scene.CreateObject("header")->AddComponent<Header>();
  front->AddAchievementCallback(h, &Header::RefreshCount);
  const int gems = Profile().GemCount;
  front->CallbackAchievement("nope");
  front->CallbackAchievement("");
  front->CallbackAchievement(GPGSIds::leaderboard_high_level);
  EXPECT_EQ(Profile().GemCount, gems);
  EXPECT_EQ(h->refreshes, 0);
}

TEST_F(GameServiceTest, NullBackEndAcceptsEverythingButSendsAndGrantsNothing) {
  StartUp(false);
  ASSERT_EQ(front->NowPlatform, nullBack);
  // Stored so that one of the two reports below concerns an achievement already marked finished
  // and the other does not. Only the marked one should end up in the finished list.
  eng::Prefs::SetInt(GPGSIds::achievement_first_collection, 1);
  const int gems = Profile().GemCount;
  EXPECT_TRUE(nullBack->IsSignIn());
  EXPECT_TRUE(nullBack->SignIn());
  front->SignIn();
  // True after a single request, since the null back end counts as signed in from the start; the
  // Google one needs a second request after its answer.
  EXPECT_TRUE(front->m_bSignInit);
  front->AchievementProgress(GPGSIds::achievement_so_so_award);
  front->AchievementProgress(GPGSIds::achievement_first_collection);
  for (int i = 0; i < 10; ++i) front->IncrementAchievement(GPGSIds::achievement_find_master, 10);
  front->ReportScore(GPGSIds::leaderboard_high_level, 10);
  front->ShowAchievementsUI();
  front->ShowLeadboard();
  EXPECT_TRUE(client.reports.empty());
  EXPECT_TRUE(client.scores.empty());
  EXPECT_EQ(client.achievementScreens + client.leaderboardScreens, 0);
  EXPECT_EQ(Profile().GemCount, gems);
  // Its one piece of work: the finished record picks up the stored mark.
  EXPECT_EQ(nullBack->FinishedAchievementList, std::vector<std::string>{GPGSIds::achievement_first_collection});
}

TEST_F(GameServiceTest, AppleBackEndReportsOneShotsButNotIncrements) {
  // The front chooses Google, so the Apple back end is called directly here.
  StartUp();
  EXPECT_FALSE(apple->IsSignIn());
  apple->SignIn();
  client.AnswerSignIn(true);
  EXPECT_FALSE(log.Contains("Google SignIn"));
  ASSERT_EQ(client.loads.size(), 1u);
  std::vector<AchievementRecord> records = AllAtZero();
  client.AnswerLoad(&records);
  EXPECT_EQ(apple->AchievementList.size(), records.size());
  apple->IncrementAchievement(GPGSIds::achievement_find_master, 10, nullptr);
  EXPECT_TRUE(client.reports.empty());
  std::vector<std::string> done;
  // The completion callback receives the identifier of the achievement, which is how the caller
  // learns what to reward.
  apple->ReportProgress(GPGSIds::achievement_first_collection, [&](const std::string& id) { done.push_back(id); });
  client.AnswerReport(0, true);
  EXPECT_EQ(done, std::vector<std::string>{GPGSIds::achievement_first_collection});
  apple->ReportScore(GPGSIds::leaderboard_high_level, 7);
  EXPECT_EQ(client.scores.size(), 1u);

  // A failed sign-in does nothing at all.
  apple->SignIn();
  client.AnswerSignIn(false);
  // The earlier load was removed when it was answered, so any entry here would come from the
  // failed sign-in.
  EXPECT_EQ(client.loads.size(), 0u);
}

TEST_F(GameServiceTest, AnswersAfterTheBackEndIsGoneAreIgnored) {
  SignedInWithList();
  front->AchievementProgress(GPGSIds::achievement_so_so_award);
  const int gems = Profile().GemCount;
  // The report's callback is still held by the client when the front and its back ends are
  // destroyed. The late success must notice that its back end is gone, and so neither touch it nor
  // pay the gem.
  scene.DestroyImmediate(&front->gameObject());
  EXPECT_EQ(GameServicePlatform::Manager, nullptr);
  client.AnswerReport(0, true);
  EXPECT_EQ(Profile().GemCount, gems);
}

// Find looks up by identifier and FindByName by constant name, and both lead to the same table
// entry. A changed setting takes effect with the next Load, which rewrites the identifier strings
// in place.
TEST_F(GameServiceTest, IdentifiersComeFromTheSettings) {
  EXPECT_EQ(GPGSIds::achievement_so_so_award, "CgkTest_soso");
  EXPECT_EQ(GPGSIds::leaderboard_high_level, "CgkTest_board");
  EXPECT_EQ(GPGSIds::achievement_a_master_of_using_bomb__items, "achievement_a_master_of_using_bomb__items")
      << "no setting: the name stands for itself";
  EXPECT_EQ(GPGSIds::Count, 36);
  EXPECT_EQ(GPGSIds::Find("CgkTest_twice"), GPGSIds::FindByName("achievement_twice_jackpots"));
  EXPECT_EQ(GPGSIds::Find("nope"), nullptr);
  eng::Settings::Set("gameservice.ids.achievement_so_so_award", "CgkTest_other");
  GPGSIds::Load();
  EXPECT_EQ(GPGSIds::achievement_so_so_award, "CgkTest_other");
}

// Two constants with one identifier would share a finished mark and a lookup result, so Load must
// name both in the log.
TEST_F(GameServiceTest, SharedIdentifierIsReported) {
  eng::Settings::Set("gameservice.ids.achievement_find_master", "CgkTest_soso");
  GPGSIds::Load();
  EXPECT_TRUE(log.Contains("achievement_so_so_award and achievement_find_master share one identifier"));
}

TEST_F(GameServiceTest, ShippedSettingsNameEveryIdentifierOnce) {
  std::string err;
  ASSERT_TRUE(eng::Settings::Load(std::string(RINGSIP_SOURCE_ASSETS) + "/settings.json", &err)) << err;
  // Empties the log after the shipped settings are read, so that a message left from the test's
  // own settings cannot be mistaken for one about the shipped identifiers.
  log.Clear();
  GPGSIds::Load();
  EXPECT_FALSE(log.Contains("share one identifier"));
  for (const GPGSIds::Entry& e : GPGSIds::All()) {
    // An identifier equal to its constant's name means that Load found no setting and fell back to
    // the name.
    EXPECT_NE(*e.id, e.name) << e.name << " has no setting";
    EXPECT_FALSE(e.id->empty());
  }
  // The defaults in these two checks are the failing values, an empty string and `true`, so a
  // missing key fails just as a wrong one does.
  EXPECT_FALSE(eng::Settings::GetString("ads.game_id", "").empty());
  EXPECT_FALSE(eng::Settings::GetBool("gameservice.fail_signin", true));
}

}  // namespace
