// The daily reward, the gift box, the jackpot and the rating prompt in the main scene as the
// program builds it: a fresh profile's first start and the days after it (with and without the
// video, twice on one day, a sixth day, across a year end, bad stored marks), the gift box's
// weights and its window on the back key, the jackpot paid out and closed early with its
// achievements' mark, and the rating prompt at the next-stage press from stage index 4 on, once.
#include <gtest/gtest.h>

#include <climits>
#include <map>

#include "core/HelpUtil.h"
#include "engine/Random.h"
#include "ui/PanelDaily.h"
#include "ui/PanelJackpot.h"
#include "ui/PanelRating.h"
#include "ui/RandomGiftBox.h"
#include "ui/UIExitGame.h"
#include "wired_scene_support.h"

namespace {

class MetaPanelsTest : public wiretest::WiredSceneTest {
 protected:
  MetaPanelsTest() {
    freshProfile_ = true;
    eng::Settings::Set("ads.local_mode", "skip");
  }
  // One start of the program on a local date, with the profile as the earlier starts left it.
  ringsip::MainScene& StartOn(int year, int month, int day) {
    services_.clock->SetLocal({year, month, day, 12, 0, 0});
    Close();
    scene_ = std::make_unique<eng::Scene>();
    ringsip::MainSceneConfig config;
    config.field.soundSampleRate = 8000;
    config.field.markerCount = 3;
    config.field.collectibles = 5;
    game_.emplace(ringsip::BuildMainScene(*scene_, config));
    Frame();
    return *game_;
  }
  bool DailyShown() const { return game_->refs.DailyPanel->gameObject().activeSelf(); }
  int Day() const { return eng::Prefs::GetInt(PanelDaily::DayCountKey, 0); }
  // The gift box of this play, made to come now (its draw left aside), then tapped open.
  void OpenGiftWindow() {
    RandomGiftBox& box = *game_->giftBox;
    box.gameObject().SetActive(true);
    box.m_bClick = false;
    box.m_bShow = false;
    box.m_UpdateTime = 0;
    Frame();
    ASSERT_TRUE(Tap("gift.open"));
    ASSERT_TRUE(box.NoticeWnd->activeInHierarchy());
  }
};

TEST_F(MetaPanelsTest, TheFirstStartSetsTenGemsAndTheNextFiveDaysPayTheirRewards) {
  StartOn(2024, 4, 9);  // day of the year 100
  EXPECT_EQ(user().GemCount, 10);
  EXPECT_FALSE(DailyShown());
  EXPECT_FALSE(eng::Prefs::HasKey(PanelDaily::TodayKey));
  // The second start, on the same day as the first, is day 1.
  struct Step {
    int month, day;
    int gems, coins;  // in the profile once the day has been credited
  } steps[] = {{4, 9, 15, 0}, {9, 6, 15, 1}, {9, 7, 25, 1}, {9, 8, 25, 3}, {9, 9, 35, 5}};
  int count = 0;
  for (const Step& s : steps) {
    SCOPED_TRACE(s.day);
    StartOn(2024, s.month, s.day);
    ++count;
    EXPECT_TRUE(DailyShown());
    EXPECT_EQ(Day(), count);
    EXPECT_EQ(user().GemCount, s.gems);
    EXPECT_EQ(user().CashCount, s.coins);
    Run(1.0);
    EXPECT_EQ(game_->gems->text(), std::to_string(s.gems)) << "the header has counted up to the reward";
    ASSERT_TRUE(Tap("daily.close"));
    Run(0.6);
    EXPECT_FALSE(DailyShown());
  }
  // Twice on one day: nothing.
  StartOn(2024, 9, 9);
  EXPECT_FALSE(DailyShown());
  EXPECT_EQ(Day(), 5);
  // A sixth counted day: no panel, the count goes on.
  StartOn(2024, 9, 10);
  EXPECT_FALSE(DailyShown());
  EXPECT_EQ(Day(), 6);
  EXPECT_EQ(user().GemCount, 35);
}

TEST_F(MetaPanelsTest, AWatchedVideoPaysTheDayAgainAndClosesThePanelASkippedOneOnlyCloses) {
  StartOn(2024, 6, 1);
  // Day 1 skipped: 10 + 5.
  StartOn(2024, 6, 1);
  Run(2);  // the placements load
  ASSERT_TRUE(Tap("daily.video"));
  Run(1.5);
  EXPECT_FALSE(DailyShown());
  EXPECT_EQ(user().GemCount, 15);
  // Day 2 watched: one coin twice.
  eng::Settings::Set("ads.local_mode", "normal");
  StartOn(2024, 6, 2);
  Run(2);  // the placements load
  ASSERT_TRUE(Tap("daily.video"));
  Frame();
  ASSERT_EQ(ads().showing(), LocalAdService::Card::Rewarded);
  Run(5.5);
  ASSERT_TRUE(Tap("ad.close"));
  Run(1);
  EXPECT_EQ(user().CashCount, 2);
  EXPECT_FALSE(DailyShown()) << "closed by itself after the video";
}

TEST_F(MetaPanelsTest, DaysCountAcrossAYearEndAndAClockMovedBackAndBadMarksAreSoundDefaults) {
  StartOn(2024, 12, 30);
  StartOn(2024, 12, 31);  // day 1 (day of the year 366)
  EXPECT_EQ(eng::Prefs::GetInt(PanelDaily::TodayKey, 0), 366);
  StartOn(2025, 1, 1);  // day 2
  EXPECT_EQ(Day(), 2);
  StartOn(2024, 12, 31);  // the clock set back a day: another day of the year, day 3
  EXPECT_EQ(Day(), 3);
  StartOn(2025, 12, 31);  // day of the year 365 in 2025: a day again
  EXPECT_EQ(Day(), 4);
  // A stored day of the year that cannot be one counts as no day.
  eng::Prefs::SetInt(PanelDaily::TodayKey, 999);
  StartOn(2025, 12, 31);
  EXPECT_EQ(Day(), 5);
  EXPECT_EQ(eng::Prefs::GetInt(PanelDaily::TodayKey, 0), 365);
  // A count below 0 starts again at day 1; one at the top stays there with no panel.
  eng::Prefs::SetInt(PanelDaily::DayCountKey, -3);
  {
    eng::LogCapture log;
    StartOn(2026, 1, 5);
    EXPECT_EQ(log.Count("Daily reward: dayCount -3 is out of range, loaded as 0"), 1u);
    EXPECT_EQ(log.Count("out of range"), 1u);
  }
  EXPECT_EQ(Day(), 1);
  EXPECT_TRUE(DailyShown());
  eng::Prefs::SetInt(PanelDaily::DayCountKey, INT_MAX);
  StartOn(2026, 1, 6);
  EXPECT_EQ(Day(), INT_MAX);
  EXPECT_FALSE(DailyShown());
}

TEST(GiftBoxWeights, ManySeededDrawsFollowTheWeights) {
  const RandomGiftBox box_defaults{};
  eng::Random rng(7);
  std::map<int, int> counts;
  constexpr int kDraws = 20000;
  for (int i = 0; i < kDraws; ++i) ++counts[HelpUtil::RandomTable(box_defaults.table, rng)];
  const double want[4] = {0.60, 0.20, 0.15, 0.05};
  for (int k = 0; k < 4; ++k) EXPECT_NEAR(counts[k] / static_cast<double>(kDraws), want[k], 0.015) << k;
  EXPECT_EQ(counts.size(), 4u);
}

TEST_F(MetaPanelsTest, AJackpotLetterFromTheGiftBoxIsSavedAtOnce) {
  StartOn(2024, 6, 1);
  user().JackpotFlag = 63;  // all but T
  RandomGiftBox::GiveReward(static_cast<int>(RandomGiftBox::eReward::JackpotLetter));
  EXPECT_EQ(user().JackpotFlag, 127);
  EXPECT_EQ(SmartPlayerPrefs::GetInt("Jackpot", -1), 127);
  // With all seven held nothing changes.
  RandomGiftBox::GiveReward(static_cast<int>(RandomGiftBox::eReward::JackpotLetter));
  EXPECT_EQ(user().JackpotFlag, 127);
}

TEST_F(MetaPanelsTest, TheBackKeyClosesTheGiftBoxsWindowAndIsNotSwallowedOnceTheWindowHasGone) {
  StartOn(2024, 6, 1);
  ASSERT_TRUE(Tap("title.play"));
  Frame();
  const int gems = user().GemCount;
  OpenGiftWindow();
  svctest::PressBack(*scene_);
  EXPECT_FALSE(game_->giftBox->NoticeWnd->activeInHierarchy()) << "closed as its close button does";
  EXPECT_FALSE(game_->refs.ExitPanel->IsOpen()) << "the exit question waits for the next press";
  EXPECT_EQ(user().GemCount, gems) << "closing pays nothing";
  EXPECT_EQ(phase(), SceneMain::eStage::game);
  svctest::PressBack(*scene_);
  EXPECT_TRUE(game_->refs.ExitPanel->IsOpen());
  svctest::PressBack(*scene_);
  Run(0.6);

  // A window left open when the stage ends goes with the HUD: the back key then asks to quit at
  // the first press.
  OpenGiftWindow();
  ClearStage();
  Run(2);
  EXPECT_FALSE(game_->giftBox->NoticeWnd->activeInHierarchy());
  svctest::PressBack(*scene_);
  EXPECT_TRUE(game_->refs.ExitPanel->IsOpen());
}

TEST_F(MetaPanelsTest, TheJackpotOpensOneSecondIntoAStageWithAllLettersAndPaysThreeHundred) {
  StartOn(2024, 6, 1);
  user().GemCount = 120;
  user().JackpotFlag = 127;
  ASSERT_TRUE(Tap("title.play"));
  const int gems = user().GemCount;
  Run(0.9);
  PanelJackpot& jp = *game_->refs.JackpotPanel;
  EXPECT_FALSE(jp.gameObject().activeSelf());
  Run(0.2);
  ASSERT_TRUE(jp.gameObject().activeSelf());
  EXPECT_TRUE(ProgramDefine::bGamePause);
  EXPECT_FALSE(ProgramDefine::InputEnable);
  EXPECT_FLOAT_EQ(jp.AniEndTime, 1.2f) << "the title clip's own length";
  EXPECT_EQ(eng::Prefs::GetInt(PanelJackpot::ShowKey, 0), 0) << "counted with the payout";
  svctest::PressBack(*scene_);
  Frame();
  EXPECT_TRUE(jp.gameObject().activeSelf()) << "the back key is ignored before the count-up";
  Run(1.2);
  ASSERT_TRUE(jp.m_bCountUp);
  Run(2.5);
  EXPECT_GT(user().GemCount, gems);
  EXPECT_LT(user().GemCount, gems + 300);
  EXPECT_EQ(game_->gems->text(), std::to_string(user().GemCount)) << "the header counts along";
  Run(3);
  EXPECT_EQ(user().GemCount, gems + 300);
  EXPECT_EQ(user().JackpotFlag, 0);
  EXPECT_EQ(SmartPlayerPrefs::GetInt("GemCount", -1), gems + 300);
  EXPECT_EQ(eng::Prefs::GetInt(PanelJackpot::ShowKey, 0), 1);
  ASSERT_TRUE(Tap("jackpot.return"));
  EXPECT_FALSE(ProgramDefine::bGamePause);
  EXPECT_FALSE(jp.gameObject().activeSelf());
}

TEST_F(MetaPanelsTest, ClosedDuringTheCountUpTheRestIsPaidAtOnceAndTheSecondJackpotIsRemembered) {
  StartOn(2024, 6, 1);
  eng::Prefs::SetInt(PanelJackpot::ShowKey, 1);
  user().JackpotFlag = 127;
  ASSERT_TRUE(Tap("title.play"));
  const int gems = user().GemCount;
  Run(1.1 + 1.3 + 2);
  ASSERT_TRUE(game_->refs.JackpotPanel->m_bCountUp);
  svctest::PressBack(*scene_);
  Frame();
  EXPECT_FALSE(game_->refs.JackpotPanel->gameObject().activeSelf());
  EXPECT_EQ(user().GemCount, gems + 300);
  EXPECT_EQ(user().JackpotFlag, 0);
  EXPECT_EQ(eng::Prefs::GetInt(PanelJackpot::ShowKey, 0), 2);
  // Any other stored value stays as it is.
  eng::Prefs::SetInt(PanelJackpot::ShowKey, 7);
  game_->refs.JackpotPanel->Show();
  EXPECT_EQ(eng::Prefs::GetInt(PanelJackpot::ShowKey, 0), 7);
  game_->refs.JackpotPanel->Hide();
  EXPECT_TRUE(ProgramDefine::InputEnable) << "closed before its count-up it gives the back key back";
}

TEST_F(MetaPanelsTest, TheRatingPromptComesAtTheNextStagePressFromStageIndexFourOnceAndTheTicketIsPaidOnce) {
  StartOn(2024, 6, 1);
  user().NowStage = 3;
  PlayAndClear();
  ASSERT_TRUE(Tap("result.next"));
  Frame();
  EXPECT_EQ(user().NowStage, 4) << "from stage index 3: no prompt";
  EXPECT_FALSE(game_->refs.RatingPanel->gameObject().activeSelf());
  ClearStage();
  const int gems = user().GemCount;
  ASSERT_TRUE(Tap("result.next"));
  Frame();
  EXPECT_TRUE(game_->refs.RatingPanel->gameObject().activeSelf());
  EXPECT_EQ(user().NowStage, 4) << "the press that opens the prompt does not move on";
  EXPECT_EQ(user().GemCount, gems - 1);
  Run(0.6);
  ASSERT_TRUE(Tap("rating.ok"));
  Run(0.6);
  ASSERT_TRUE(Tap("result.next"));
  Frame();
  EXPECT_EQ(user().NowStage, 5);
  EXPECT_EQ(user().GemCount, gems - 1) << "one ticket for one move";
  EXPECT_TRUE(eng::Prefs::HasKey(PanelRating::RatingKey));
  // Never again, and going home never asks.
  ClearStage();
  ASSERT_TRUE(Tap("result.next"));
  Frame();
  EXPECT_EQ(user().NowStage, 6);
  EXPECT_FALSE(game_->refs.RatingPanel->gameObject().activeSelf());
}

}  // namespace
