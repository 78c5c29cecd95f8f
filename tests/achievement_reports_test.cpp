// The game's reports reaching the game service, read back from the local game service's SQLite
// file through its client interface: a clear counts one step of each finder achievement, unlocks
// the award of its stars (one gem) and, on a timed stage, counts one step of each time traveller;
// the first collectible unlocks the first-collection achievement; the fifth failure in a row
// unlocks its award (one item) once; each item use counts one step of its four achievements; the
// result's count-up ends with the best score on the leaderboard. With the sign-in failing (setting
// "gameservice.fail_signin") nothing is reported and the game plays on.
#include <gtest/gtest.h>

#include <filesystem>
#include <numeric>
#include <string>
#include <vector>

#include "core/GPGSIds.h"
#include "engine/Log.h"
#include "engine/Settings.h"
#include "stage/CollectionMgr.h"
#include "ui/PanelResult.h"
#include "wired_scene_support.h"

namespace {

using wiretest::WiredSceneTest;

constexpr double kTol = 1e-6;

int Items(const UserInfo& u) { return std::accumulate(u.ItemArray.begin(), u.ItemArray.end(), 0); }

struct ClearCase {
  const char* what;
  int contacts;
  bool timed;
  const char* award;  // the star award unlocked
};

// Ads never stand in the way here (an interstitial card would hold game time).
class QuietAdsTest : public WiredSceneTest {
 protected:
  QuietAdsTest() { eng::Settings::Set("ads.local_mode", "skip"); }
};

class ClearReportsTest : public QuietAdsTest, public ::testing::WithParamInterface<ClearCase> {};

TEST_P(ClearReportsTest, AClearReportsTheFinderStepsItsStarAwardAndTheTimeTraveller) {
  const ClearCase& c = GetParam();
  Stages({c.timed ? wiretest::kTimedStage : wiretest::kPlainStage, wiretest::kPlainStage});
  Open(0, /*gems=*/5);
  Run(1);  // signed in, achievements loaded
  ASSERT_TRUE(games().IsAuthenticated());
  PlayAndClear(c.contacts);
  const int stars = game_->refs.ResultPanel->m_starCount;
  Run(0.5);  // the service's answers

  // The records are in the service's file in the data directory.
  EXPECT_EQ(games().databaseFile(), services_.dataDir / "gameservice.db");
  EXPECT_TRUE(std::filesystem::exists(games().databaseFile()));
  EXPECT_NEAR(Record("achievement_find_master").percentCompleted, 10.0, kTol);
  EXPECT_NEAR(Record("achievement_find_champions").percentCompleted, 2.0, kTol);
  EXPECT_NEAR(Record("achievement_lord_of_the_finder").percentCompleted, 1.0, kTol);
  for (const char* award :
       {"achievement_excellent_award", "achievement_so_so_award", "achievement_its_a_shame_award"}) {
    SCOPED_TRACE(award);
    const bool unlocked = std::string(award) == c.award;
    EXPECT_EQ(Record(award).completed, unlocked);
    EXPECT_NEAR(Record(award).percentCompleted, unlocked ? 100.0 : 0.0, kTol);
  }
  const double traveller = c.timed ? 1 : 0;
  EXPECT_NEAR(Record("achievement_im_time_traveler").percentCompleted, traveller * 20.0, kTol);
  EXPECT_NEAR(Record("achievement_im_time_traveler_2").percentCompleted, traveller * 10.0, kTol);
  EXPECT_NEAR(Record("achievement_im_time_traveler_3").percentCompleted, traveller * 5.0, kTol);
  // The stage's collectible was the first one.
  EXPECT_TRUE(Record("achievement_first_collection").completed);
  EXPECT_FALSE(Record("achievement_master_of_collecting").completed);
  // One gem per star, one for the award; the header counts up to it as the gems fly in.
  EXPECT_EQ(user().GemCount, 5 - 1 + stars + 1);
  Run(1.0);
  EXPECT_EQ(game_->gems->text(), std::to_string(user().GemCount));

  // The next clear with the same stars counts another step but the award only once.
  const int gems = user().GemCount;
  ASSERT_TRUE(Tap("result.next"));
  Frame();
  ClearStage(c.contacts);
  Run(0.5);
  EXPECT_NEAR(Record("achievement_find_master").percentCompleted, 20.0, kTol);
  EXPECT_EQ(user().GemCount, gems - 1 + stars);
}

INSTANTIATE_TEST_SUITE_P(Clears, ClearReportsTest,
                         ::testing::Values(ClearCase{"ThreeStars", 0, false, "achievement_excellent_award"},
                                           ClearCase{"TwoStarsTimed", 1, true, "achievement_so_so_award"},
                                           ClearCase{"OneStar", 3, false, "achievement_its_a_shame_award"}),
                         [](const ::testing::TestParamInfo<ClearCase>& p) { return std::string(p.param.what); });

class AchievementReportsTest : public QuietAdsTest {};

TEST_F(AchievementReportsTest, TheHundredthCollectibleUnlocksTheMasterOfCollecting) {
  Open(0, /*gems=*/5);
  Run(1);
  // Ninety-nine collected before (ids the stage never hands out).
  std::vector<int>& held = game_->field.collection->SaveResList;
  for (int id = 1000; id < 1099; ++id) held.push_back(id);
  PlayAndClear();
  Run(0.5);
  ASSERT_EQ(held.size(), 100u);
  EXPECT_TRUE(Record("achievement_master_of_collecting").completed);
  EXPECT_FALSE(Record("achievement_first_collection").completed);
}

TEST_F(AchievementReportsTest, TheFifthFailureInARowUnlocksItsAwardOnce) {
  Open(0, /*gems=*/50);
  user().AvatarChangeCount = 1;  // the avatar suggestion has been seen: it would cover the fail panel
  Run(1);
  ASSERT_TRUE(Tap("title.play"));
  Frame();
  auto failAndContinue = [&] {
    EnemyHit();
    Run(1.6);
    ASSERT_TRUE(Tap("fail.continue"));
    Run(0.5);
  };
  for (int i = 1; i <= 4; ++i) failAndContinue();
  EXPECT_FALSE(Record("achievement_its_okay_if_you_fail").completed);
  const int items = Items(user());
  failAndContinue();  // the fifth
  EXPECT_TRUE(Record("achievement_its_okay_if_you_fail").completed);
  EXPECT_EQ(Items(user()), items + 1) << "one item of a random kind";
  failAndContinue();  // the sixth reports nothing
  EXPECT_EQ(Items(user()), items + 1);
  // A clear starts the count again; five more failures find the award already finished.
  ClearStage();
  ASSERT_TRUE(Tap("result.next"));
  Frame();
  for (int i = 1; i <= 5; ++i) failAndContinue();
  EXPECT_EQ(main().FailContinueCount, 5);
  EXPECT_EQ(Items(user()), items + 1);
}

TEST_F(AchievementReportsTest, EachItemUseCountsOneStepOfItsFourAchievements) {
  struct Kind {
    const char* button;
    const char* names[4];
    int steps[4];
  } kinds[] = {
      {"hud.item0",
       {"achievement_users_of_speedup_items", "achievement_master_using_speedup_items",
        "achievement_a_lord_of_using_speedup_items", "achievement_an_eternal_companion_of_speedup_items"},
       {10, 20, 50, 150}},
      {"hud.item1",
       {"achievement_users_of_powerup_items", "achievement_a_master_of_using_powerup_items",
        "achievement_a_lord_of_using_powerup_items", "achievement_an_eternal_companion_of_powerup_items"},
       {10, 20, 50, 150}},
      {"hud.item2",
       {"achievement_users_of_stoptime_items", "achievement_a_master_of_using_stoptime_items",
        "achievement_a_lord_of_using_stoptime_items", "achievement_an_eternal_companion_of_stoptime_items"},
       {10, 20, 50, 100}},
      {"hud.item3",
       {"achievement_users_of_bomb_items", "achievement_a_master_of_using_bomb__items",
        "achievement_a_lord_of_using_bomb__items", "achievement_an_eternal_companion_of_bomb_items"},
       {10, 20, 50, 150}},
  };
  Open(0, /*gems=*/5);
  user().ItemArray = {1, 1, 1, 2};
  Run(1);
  ASSERT_TRUE(Tap("title.play"));
  Frame();
  for (const Kind& k : kinds) {
    SCOPED_TRACE(k.button);
    ASSERT_TRUE(Tap(k.button));
    Run(0.2);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(Record(k.names[i]).percentCompleted, 100.0 / k.steps[i], kTol) << k.names[i];
  }
  // A second bomb counts a second step; a speed-up still in force is refused and counts none.
  ASSERT_TRUE(Tap("hud.item3"));
  Run(0.2);
  EXPECT_NEAR(Record("achievement_users_of_bomb_items").percentCompleted, 20.0, kTol);
  EXPECT_TRUE(Tap("hud.item0"));
  Run(0.2);
  EXPECT_NEAR(Record("achievement_users_of_speedup_items").percentCompleted, 10.0, kTol);
}

TEST_F(AchievementReportsTest, TheEndOfTheCountUpPutsTheBestScoreOnTheLeaderboard) {
  Open(0, /*gems=*/5);
  user().HighScore = 250;
  Run(1);
  PlayAndClear();
  const std::string& board = GPGSIds::leaderboard_high_level;
  Run(1.5);  // the panel has grown in and counts
  EXPECT_TRUE(games().TopScores(board, 10).empty()) << "not before the count ends";
  Run(1.5);
  const std::vector<LocalGameService::ScoreEntry> scores = games().TopScores(board, 10);
  ASSERT_EQ(scores.size(), 1u);
  EXPECT_EQ(scores[0].score, 250) << "the best score, not the count";
  // Home takes the running total into the best score when it is higher; the next count reports it.
  user().MyScore = 400;  // the total the result has counted to
  ASSERT_TRUE(Tap("result.home"));
  Run(0.6);
  EXPECT_EQ(user().HighScore, 400);
  PlayAndClear();
  Run(3);
  const std::vector<LocalGameService::ScoreEntry> after = games().TopScores(board, 10);
  ASSERT_EQ(after.size(), 2u);
  EXPECT_EQ(after[0].score, 400);
}

TEST_F(AchievementReportsTest, WithTheSignInFailingNothingIsReportedAndPlayGoesOn) {
  eng::Settings::Set("gameservice.fail_signin", "true");
  eng::LogCapture log;
  Open(0, /*gems=*/5);
  Run(1);
  EXPECT_FALSE(games().IsAuthenticated());
  EXPECT_EQ(log.Count("Google SignIn Failed"), 1u);
  PlayAndClear(/*contacts=*/1);
  Run(3);
  // The clear was credited as usual, without the award; nothing reached the service.
  EXPECT_EQ(user().GemCount, 5 - 1 + 2);
  EXPECT_TRUE(game_->refs.ResultPanel->gameObject().activeSelf());
  for (const AchievementRecord& r : games().Records()) EXPECT_EQ(r.percentCompleted, 0.0) << r.id;
  EXPECT_TRUE(games().TopScores(GPGSIds::leaderboard_high_level, 10).empty());
  // The header's leaderboard asks for the sign-in again and shows nothing.
  ASSERT_TRUE(Tap("header.menu"));
  Run(0.3);
  ASSERT_TRUE(Tap("header.ranking"));
  Run(1);
  EXPECT_EQ(log.Count("Google SignIn Failed"), 2u);
  EXPECT_EQ(games().showing(), LocalGameService::Screen::None);
  EXPECT_EQ(eng::Time::timeScale, 1.0f);
  // And play goes on.
  ASSERT_TRUE(Tap("result.next"));
  Frame();
  EXPECT_EQ(phase(), SceneMain::eStage::game);
  ClearStage();
  EXPECT_EQ(phase(), SceneMain::eStage::clear);
}

}  // namespace
