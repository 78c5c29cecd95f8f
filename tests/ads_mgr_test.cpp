// The advertising manager over a scripted ad service: start-up, the readiness polls, the
// interstitial cool-down on the wall clock, the one pending rewarded callback and the banner wishes.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/Clock.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Settings.h"
#include "engine/Time.h"
#include "services/AdService.h"
#include "services/AdsMgr.h"
#include "services/LocalAdService.h"
#include "services_test_support.h"

namespace {

using svctest::Frames;
using svctest::RunFor;

// An ad service that does what the test says: placements become ready when told, shows are
// recorded and end when the test finishes them.
class ScriptedAdService : public AdService {
 public:
  // Showing only records the request and keeps the callback; no show ends until the test calls
  // Finish.
  class Ad : public ShowAdPlacementContent {
   public:
    Ad(ScriptedAdService* s, std::string id) : s_(s), id_(std::move(id)) {}
    void Show(ShowFinishCallback finish) override {
      // The callback has to be tested here, before the next line moves it away.
      s_->calls.push_back("show " + id_ + (finish ? " with callback" : ""));
      s_->finishes.push_back(std::move(finish));
    }

   private:
    ScriptedAdService* s_;
    std::string id_;
  };
  // Content that exists but has no Show, for the case where a placement delivers something that
  // cannot be played.
  class NotAnAd : public PlacementContent {};

  std::set<std::string> ready;
  std::map<std::string, std::shared_ptr<PlacementContent>> content;
  // Counts the polls per placement; mutable because IsReady is const. Tests read it to see whether
  // a waiter is still asking.
  mutable std::map<std::string, int> checks;
  std::vector<std::string> calls;
  // One entry per show, in order and including empty callbacks, so that index i is the i-th show.
  std::vector<ShowFinishCallback> finishes;

  ScriptedAdService() {
    // The banner gets no content here, since it is shown through ShowBanner and not through a
    // content object.
    for (const char* id : {"video", "rewardedVideo"}) content[id] = std::make_shared<Ad>(this, id);
  }
  void Initialize(const std::string& gameId, bool testMode) override {
    calls.push_back("init " + gameId + (testMode ? " test" : ""));
  }
  void InitializeBanner(const std::string& gameId, bool testMode) override {
    calls.push_back("banner init " + gameId + (testMode ? " test" : ""));
  }
  bool IsReady(const std::string& id) const override {
    ++checks[id];
    return ready.count(id) > 0;
  }
  std::shared_ptr<PlacementContent> GetPlacementContent(const std::string& id) override {
    auto it = content.find(id);
    return it == content.end() ? nullptr : it->second;
  }
  void SetBannerPosition(BannerPosition p) override { calls.push_back("banner at " + std::to_string(int(p))); }
  void ShowBanner(const std::string& id) override { calls.push_back("banner show " + id); }
  void HideBanner() override { calls.push_back("banner hide"); }

  // Counts by prefix, with or without a callback: "video" matches "show video with callback" but
  // not "show rewardedVideo". An empty name counts every show.
  int Shows(const std::string& what) const {
    int n = 0;
    for (const auto& c : calls) n += c.rfind("show " + what, 0) == 0 ? 1 : 0;
    return n;
  }
  // Compares the whole entry, so "show video" is not found when the show was given a callback.
  bool Called(const std::string& what) const {
    for (const auto& c : calls)
      if (c == what) return true;
    return false;
  }
  // Ends the i-th show with a result (its callback, if it had one).
  void Finish(size_t i, ShowResult r) {
    // A failed assertion leaves only this helper; the calling test carries on.
    ASSERT_LT(i, finishes.size());
    if (finishes[i]) finishes[i](r);
  }
};

class AdsMgrTest : public ::testing::Test {
 protected:
  svctest::ServicesEnv env;
  eng::Scene scene;
  ScriptedAdService ads;
  AdsMgr* mgr = nullptr;

  // A manager wired to the scripted service, as the scene would have it, then brought up.
  void StartUp(const std::string& gameId = "1234567") {
    // The service and the game id are set before Init, because start-up already uses both: tests
    // look at the recorded calls straight afterwards.
    mgr = scene.CreateObject("AdsMgr")->AddComponent<AdsMgr>();
    mgr->adService = &ads;
    mgr->game_id = gameId;
    AdsMgr::Init();
    ASSERT_EQ(AdsMgr::Manager, mgr);
  }
  // Advances the frames and the wall clock together; tests that need them apart call RunFor or the
  // clock directly.
  void Wait(double seconds) { RunFor(scene, seconds, env.clock.get()); }

  std::vector<int> results;
  // Records the outcome in the sign: tag 2 adds 2 for true and -2 for false, so tags must not be
  // 0. The number of entries shows how often callbacks ran.
  std::function<void(bool)> Recorder(int tag) {
    return [this, tag](bool ok) { results.push_back(ok ? tag : -tag); };
  }
};

TEST_F(AdsMgrTest, StartupInitialisesBothKindsWithTheGameIdAndWantsTheBanner) {
  StartUp();
  EXPECT_TRUE(mgr->gameObject().persistent());
  EXPECT_TRUE(mgr->gameObject().isStatic);
  ASSERT_GE(ads.calls.size(), 2u);
  EXPECT_EQ(ads.calls[0], "init 1234567");
  EXPECT_EQ(ads.calls[1], "banner init 1234567");
  // The wish for a banner and its readiness are separate flags: the wish is set at start-up, while
  // readiness waits for the placement.
  EXPECT_TRUE(mgr->m_bBannerShow);
  EXPECT_FALSE(mgr->m_bBannerInit);
  EXPECT_EQ(mgr->m_BannerPos, BannerPosition::BOTTOM_CENTER);
  EXPECT_EQ(mgr->video_id, "video");
  EXPECT_EQ(mgr->banner_id, "banner");
  EXPECT_EQ(mgr->rewardedVideo_id, "rewardedVideo");
}

TEST_F(AdsMgrTest, GameIdComesFromTheSettings) {
  // Set before the manager is constructed, as nothing else runs before its game_id is checked.
  eng::Settings::Set("ads.game_id", "7654321");
  AdsMgr m;
  EXPECT_EQ(m.game_id, "7654321");
}

TEST_F(AdsMgrTest, EmptyGameIdInitialisesNothingButVideoWaitersStillPoll) {
  // The banner is ready from the start, so the zero checks below can only mean that no one asked
  // for it.
  ads.ready = {"banner"};
  StartUp("");
  EXPECT_TRUE(ads.calls.empty());
  EXPECT_FALSE(mgr->m_bBannerShow);
  Wait(1.0);
  EXPECT_EQ(ads.checks["banner"], 0) << "no banner waiter without a game id";
  EXPECT_FALSE(mgr->m_bBannerInit);

  // True means the request was accepted, not that an ad appeared: the placement is not ready, yet
  // the cool-down has begun.
  EXPECT_TRUE(mgr->ShowVideo(false));
  EXPECT_FALSE(mgr->ShowVideo(false)) << "the cool-down still applies";
  Wait(10.0);
  // Ten seconds at four polls a second make 40, on top of the one made at once.
  EXPECT_GE(ads.checks["video"], 40) << "the waiter keeps asking every 0.25 s";
  EXPECT_EQ(ads.Shows("video"), 0);
}

TEST_F(AdsMgrTest, WaitersAskEveryQuarterSecondOfRealTimeUntilReady) {
  StartUp();
  // One poll happens inside the call and four follow in each second, so the counts go 1, 5 and 9.
  // The second group of 60 frames runs with timeScale 0 and must add the same four.
  const int bannerBefore = ads.checks["banner"];
  EXPECT_EQ(bannerBefore, 1) << "the banner waiter asks at once";
  EXPECT_TRUE(mgr->ShowVideo(false));
  EXPECT_EQ(ads.checks["video"], 1);
  Frames(scene, 60, env.clock.get());  // one second
  EXPECT_EQ(ads.checks["video"], 5);
  EXPECT_EQ(ads.checks["banner"], 5);

  // Game time standing still does not stop the polls.
  eng::Time::timeScale = 0;
  Frames(scene, 60, env.clock.get());
  EXPECT_EQ(ads.checks["video"], 9);
  // timeScale is global and not part of this scene, so it is put back before going on.
  eng::Time::timeScale = 1;

  ads.ready.insert("video");
  // Fifteen frames at 60 a second are 0.25 s, just enough for the next poll to find the placement
  // ready.
  Frames(scene, 15, env.clock.get());
  EXPECT_EQ(ads.Shows("video"), 1);
  EXPECT_TRUE(ads.Called("show video")) << "an interstitial is shown without a finish callback";
  const int checks = ads.checks["video"];
  Wait(2.0);
  EXPECT_EQ(ads.checks["video"], checks) << "the waiter ended with the show";
  EXPECT_EQ(ads.Shows("video"), 1);
}

// No frame runs here, so the shows must come from the first check inside the request itself.
TEST_F(AdsMgrTest, ReadyServiceShowsAtOnce) {
  ads.ready = {"video", "rewardedVideo"};
  StartUp();
  EXPECT_TRUE(mgr->ShowVideo(false));
  EXPECT_EQ(ads.Shows("video"), 1);
  mgr->ShowRewardedVideo(Recorder(1));
  EXPECT_TRUE(ads.Called("show rewardedVideo with callback"));
}

// The interstitial cool-down: each row is a request some seconds after the previous one.
struct CoolDownStep {
  double after;  // seconds of wall clock since the previous request
  bool force;
  bool accepted;
};
struct CoolDownCase {
  const char* name;
  std::vector<CoolDownStep> steps;
};

class AdsMgrCoolDown : public AdsMgrTest, public ::testing::WithParamInterface<CoolDownCase> {};

TEST_P(AdsMgrCoolDown, AcceptsAndRefuses) {
  // The video is ready throughout, so every accepted request shows at once and the running total
  // of shows must equal the accepted requests.
  StartUp();
  ads.ready.insert("video");
  int shows = 0;
  for (size_t i = 0; i < GetParam().steps.size(); ++i) {
    const CoolDownStep& s = GetParam().steps[i];
    // Only the clock moves between requests; no frames are needed for the cool-down.
    env.clock->Advance(s.after);
    EXPECT_EQ(mgr->ShowVideo(s.force), s.accepted) << "request " << i;
    shows += s.accepted ? 1 : 0;
    EXPECT_EQ(ads.Shows("video"), shows) << "a refused request starts nothing (request " << i << ")";
  }
}

// Times add up along a row. In RefusalDoesNotMoveTheWindow the first show blocks until 180 s, the
// refusal at 100 s changes nothing and the request at 180 s passes. In
// ForcedWithinWindowRestartsIt the forced show at 170 s moves the end to 350 s, so 190 s is
// refused and 350 s accepted.
INSTANTIATE_TEST_SUITE_P(
    Requests, AdsMgrCoolDown,
    ::testing::Values(
        CoolDownCase{"FirstAtOnceSecondWithinThreeMinutesRefused", {{0, false, true}, {10, false, false}}},
        CoolDownCase{"RefusedJustBeforeThreeMinutes", {{0, false, true}, {179.999, false, false}}},
        CoolDownCase{"ExactlyThreeMinutesLaterAccepted", {{0, false, true}, {180, false, true}}},
        CoolDownCase{"RefusalDoesNotMoveTheWindow", {{0, false, true}, {100, false, false}, {80, false, true}}},
        CoolDownCase{"ForcedAlwaysAccepted", {{0, false, true}, {1, true, true}, {1, true, true}}},
        CoolDownCase{"ForcedRestartsTheWindow", {{0, true, true}, {120, false, false}, {60, false, true}}},
        CoolDownCase{"ForcedWithinWindowRestartsIt", {{0, false, true}, {170, true, true}, {20, false, false},
                                                     {160, false, true}}}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(AdsMgrTest, CoolDownFollowsTheWallClockNotGameTime) {
  StartUp();
  EXPECT_TRUE(mgr->ShowVideo(false));
  // Longer than the 180 s window in game time, but the clock is not passed in, so the request must
  // still be refused.
  RunFor(scene, 200.0);  // frames without the clock moving
  EXPECT_FALSE(mgr->ShowVideo(false));
  env.clock->Advance(180);
  EXPECT_TRUE(mgr->ShowVideo(false));
}

TEST_F(AdsMgrTest, EveryRunMayShowAnInterstitialAtOnce) {
  // The window is not saved: a new manager (a new run) opens it at its construction time.
  StartUp();
  // NotADTime is the first moment an unforced request is accepted, in milliseconds. The test clock
  // stands still here, which allows exact comparison: now at construction, now plus 180000 after a
  // show.
  EXPECT_EQ(mgr->NotADTime, AdsMgr::LocalNowMs());
  EXPECT_TRUE(mgr->ShowVideo(false));
  EXPECT_EQ(mgr->NotADTime, AdsMgr::LocalNowMs() + 180 * 1000);
}

struct RewardedCase {
  const char* name;
  ShowResult result;
  bool expected;
};

class AdsMgrRewarded : public AdsMgrTest, public ::testing::WithParamInterface<RewardedCase> {};

// Checks that the pending callback is used up by one result, whatever it is, and gets true for
// Finished alone.
TEST_P(AdsMgrRewarded, CallbackOnceWithTrueOnlyWhenFinished) {
  StartUp();
  ads.ready.insert("rewardedVideo");
  mgr->ShowRewardedVideo(Recorder(1));
  ASSERT_EQ(ads.finishes.size(), 1u);
  ads.Finish(0, GetParam().result);
  EXPECT_EQ(results, std::vector<int>{GetParam().expected ? 1 : -1});
  // An empty function tests false, so this says that no callback is pending any more.
  EXPECT_FALSE(mgr->RewardedVideoFinished);
  // A second notification finds nothing pending.
  ads.Finish(0, ShowResult::Finished);
  mgr->AdFinished(ShowResult::Finished);
  EXPECT_EQ(results.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Results, AdsMgrRewarded,
                         ::testing::Values(RewardedCase{"Finished", ShowResult::Finished, true},
                                           RewardedCase{"Skipped", ShowResult::Skipped, false},
                                           RewardedCase{"Failed", ShowResult::Failed, false}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(AdsMgrTest, ResultValuesAreTheServices) {
  // Pins the numeric values, so reordering the enumerators fails here.
  EXPECT_EQ(static_cast<int>(ShowResult::Failed), 0);
  EXPECT_EQ(static_cast<int>(ShowResult::Skipped), 1);
  EXPECT_EQ(static_cast<int>(ShowResult::Finished), 2);
}

// Two waiters run, but the manager holds a single pending callback. The first caller is never told
// anything: results contains neither 1 nor -1.
TEST_F(AdsMgrTest, SecondRewardedRequestReplacesTheFirstCallback) {
  StartUp();
  mgr->ShowRewardedVideo(Recorder(1));
  mgr->ShowRewardedVideo(Recorder(2));
  ads.ready.insert("rewardedVideo");
  // Neither request could show before this, so one poll interval releases both waiters.
  Frames(scene, 15, env.clock.get());
  ASSERT_EQ(ads.Shows("rewardedVideo"), 2) << "both waiters show";
  // Whichever show finishes first reports to the second caller; the other finds nothing.
  ads.Finish(1, ShowResult::Finished);
  ads.Finish(0, ShowResult::Finished);
  EXPECT_EQ(results, std::vector<int>{2});
}

// The manager has to empty its pending slot before it invokes the callback; clearing it afterwards
// would erase the request made from inside.
TEST_F(AdsMgrTest, RewardedRequestFromInsideTheCallbackKeepsItsCallback) {
  StartUp();
  ads.ready.insert("rewardedVideo");
  mgr->ShowRewardedVideo([this](bool ok) {
    results.push_back(ok ? 1 : -1);
    mgr->ShowRewardedVideo(Recorder(2));
  });
  ads.Finish(0, ShowResult::Finished);
  ASSERT_TRUE(mgr->RewardedVideoFinished) << "the new request's callback stays pending";
  // The placement is ready, so the nested request has already shown within Finish and its entry is
  // the second one.
  ASSERT_EQ(ads.finishes.size(), 2u);
  ads.Finish(1, ShowResult::Skipped);
  EXPECT_EQ(results, (std::vector<int>{1, -2}));
}

TEST_F(AdsMgrTest, FinishAfterTheManagerIsGoneIsIgnored) {
  StartUp();
  ads.ready.insert("rewardedVideo");
  mgr->ShowRewardedVideo(Recorder(1));
  // The service still holds the finish callback of the running show, which therefore outlives the
  // manager and must cope with its absence.
  scene.DestroyImmediate(&mgr->gameObject());
  EXPECT_EQ(AdsMgr::Manager, nullptr);
  ads.Finish(0, ShowResult::Finished);
  EXPECT_TRUE(results.empty());
}

// With present true the placement returns a NotAnAd, with false a null pointer; both must have the
// same effect.
struct ContentCase {
  const char* name;
  bool present;
};

class AdsMgrNoContent : public AdsMgrTest, public ::testing::WithParamInterface<ContentCase> {};

TEST_P(AdsMgrNoContent, NothingShownAndTheRewardedCallbackStaysPending) {
  StartUp();
  for (const char* id : {"video", "rewardedVideo"})
    ads.content[id] = GetParam().present ? std::make_shared<ScriptedAdService::NotAnAd>() : nullptr;
  // The banner is made ready too, so that its waiter also ends; otherwise the count of running
  // routines below would not reach 0.
  ads.ready = {"video", "rewardedVideo", "banner"};
  EXPECT_TRUE(mgr->ShowVideo(false));
  mgr->ShowRewardedVideo(Recorder(1));
  Wait(1.0);
  // The empty name counts shows of either placement.
  EXPECT_EQ(ads.Shows(""), 0);
  EXPECT_TRUE(results.empty()) << "the callback is not invoked";
  EXPECT_TRUE(mgr->RewardedVideoFinished) << "nor cleared";
  EXPECT_EQ(mgr->RunningRoutines(), 0) << "the waiters ended";
  // A later finished show still reaches it.
  mgr->AdFinished(ShowResult::Finished);
  EXPECT_EQ(results, std::vector<int>{1});
}

INSTANTIATE_TEST_SUITE_P(Content, AdsMgrNoContent,
                         ::testing::Values(ContentCase{"Missing", false}, ContentCase{"NotShowable", true}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(AdsMgrTest, BannerShownAtItsPositionWhenThePlacementBecomesReady) {
  StartUp();
  Wait(1.0);
  EXPECT_FALSE(ads.Called("banner show banner"));
  ads.ready.insert("banner");
  Frames(scene, 15, env.clock.get());
  EXPECT_TRUE(mgr->m_bBannerInit);
  // Two start-up calls plus the position and the show make at least four. The position has to come
  // right before the show, which is why the last two entries are checked.
  ASSERT_GE(ads.calls.size(), 4u);
  EXPECT_EQ(ads.calls[ads.calls.size() - 2], "banner at " + std::to_string(int(BannerPosition::BOTTOM_CENTER)));
  EXPECT_EQ(ads.calls.back(), "banner show banner");
  const int checks = ads.checks["banner"];
  Wait(1.0);
  EXPECT_EQ(ads.checks["banner"], checks) << "the banner waiter ended";
}

// Before readiness, hiding and showing change only the wish; the waiter from start-up acts on
// whatever the wish is when the placement becomes ready.
TEST_F(AdsMgrTest, ShowBannerBeforeReadinessWaitsForIt) {
  StartUp();
  mgr->HideBanner();
  EXPECT_FALSE(mgr->m_bBannerShow);
  mgr->ShowBanner();
  EXPECT_TRUE(mgr->m_bBannerShow);
  EXPECT_FALSE(ads.Called("banner show banner")) << "nothing at once";
  ads.ready.insert("banner");
  Frames(scene, 15, env.clock.get());
  EXPECT_TRUE(ads.Called("banner show banner"));
}

TEST_F(AdsMgrTest, HideBannerBeforeReadinessCancelsIt) {
  StartUp();
  mgr->HideBanner();
  ads.ready.insert("banner");
  Frames(scene, 15, env.clock.get());
  // The waiter still notes the readiness although the banner is not wanted, so only the show
  // itself is left out.
  EXPECT_TRUE(mgr->m_bBannerInit);
  EXPECT_FALSE(ads.Called("banner show banner"));
  EXPECT_FALSE(ads.Called("banner hide")) << "nothing was on screen to hide";
}

TEST_F(AdsMgrTest, BannerWishesAfterReadiness) {
  // Ready before start-up, so the waiter's first check brings the banner up without a single
  // frame.
  ads.ready.insert("banner");
  StartUp();
  ASSERT_TRUE(mgr->m_bBannerInit);
  // Drops the start-up calls, so that the comparisons below see only what each later step adds.
  ads.calls.clear();

  mgr->ShowBanner();  // already wanted
  EXPECT_TRUE(ads.calls.empty());
  mgr->SetBannerPosition(BannerPosition::TOP_CENTER);  // shown: moves at once
  EXPECT_EQ(ads.calls, std::vector<std::string>{"banner at " + std::to_string(int(BannerPosition::TOP_CENTER))});

  ads.calls.clear();
  mgr->HideBanner();
  EXPECT_EQ(ads.calls, std::vector<std::string>{"banner hide"});
  mgr->HideBanner();
  EXPECT_EQ(ads.calls.size(), 1u) << "already hidden";

  // While hidden a new position is only recorded; the next show uses it.
  ads.calls.clear();
  mgr->SetBannerPosition(BannerPosition::TOP_LEFT);
  EXPECT_TRUE(ads.calls.empty());
  EXPECT_EQ(mgr->m_BannerPos, BannerPosition::TOP_LEFT);
  mgr->ShowBanner();
  EXPECT_EQ(ads.calls, (std::vector<std::string>{"banner at " + std::to_string(int(BannerPosition::TOP_LEFT)),
                                                 "banner show banner"}));
}

TEST_F(AdsMgrTest, InitCreatesItsObjectWithTheLocalServiceOnce) {
  // StartUp is not used: with no manager in the scene, Init has to create the object and attach
  // the local service by itself.
  AdsMgr::Init();
  AdsMgr* first = AdsMgr::Manager;
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->gameObject().name, "AdsMgr");
  EXPECT_TRUE(first->bStartup());
  EXPECT_NE(dynamic_cast<LocalAdService*>(first->adService), nullptr);
  AdsMgr::Init();
  EXPECT_EQ(AdsMgr::Manager, first);
  // Counting the managers in the scene catches a second object that the unchanged Manager pointer
  // alone would not reveal.
  std::vector<AdsMgr*> all;
  scene.FindObjectsOfType(all, true);
  EXPECT_EQ(all.size(), 1u);
}

TEST_F(AdsMgrTest, ManagerSurvivesSceneLoads) {
  eng::Scene::RegisterScene("AdsMgrTest.Other", [](eng::Scene& s) { s.CreateObject("other"); });
  StartUp();
  ads.ready.insert("video");
  scene.LoadScene("AdsMgrTest.Other");
  EXPECT_EQ(AdsMgr::Manager, mgr);
  // The same pointer shows that the object was kept, and the recorded show that it still reaches
  // its service after the scene change.
  EXPECT_TRUE(mgr->ShowVideo(true));
  EXPECT_EQ(ads.Shows("video"), 1);
}

}  // namespace
