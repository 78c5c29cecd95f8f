// The daily reward, the gift box, the jackpot and the rating prompt in the main scene as the
// program builds it: a fresh profile's first start and the days after it (with and without the
// video, twice on one day, a sixth day, across a year end, bad stored marks), each day's marks,
// glow and back key; the gift box's chances, wait, time in sight, tap, weights, rewards and its
// window on the back key; the jackpot's timeline, paid out and closed early with its
// achievements' mark; and the rating prompt at the next-stage press from stage index 4 on, once.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cmath>
#include <map>

#include "core/HelpUtil.h"
#include "engine/Random.h"
#include "flow_test_support.h"
#include "kit/Sprite.h"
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
  eng::GameObject* Top() const { return BackKeyScript::GetManager()->nowBackObject; }
  bool GiftInSight() const {
    const RandomGiftBox& box = *game_->giftBox;
    return box.gameObject().activeInHierarchy() && box.Spr->enabled();
  }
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

// Many showings of the HUD in a row: the box comes exactly when the number its showing draws is
// one of the 33 lowest of 100, and then waits unseen for 15..60 s, the whole window used.
TEST_F(MetaPanelsTest, AGiftBoxComesInAThirdOfTheShowingsAndWaits15To60SecondsUnseen) {
  StartOn(2024, 6, 1);
  ASSERT_TRUE(Tap("title.play"));
  Frame();
  RandomGiftBox& box = *game_->giftBox;
  constexpr int kShowings = 10000;
  int came = 0, drewTheFirstLeftOut = 0;
  float shortest = 1e9f, longest = 0;
  for (int i = 0; i < kShowings; ++i) {
    // The number this showing draws, read off a copy of the stream of play.
    eng::Random peek;
    peek.SetState(eng::Random::Play().State());
    const int draw = peek.RangeInt(0, 100);
    drewTheFirstLeftOut += draw == 33;
    box.RandomStart();
    const bool comes = box.gameObject().activeSelf();
    ASSERT_EQ(comes, draw <= 32) << "showing " << i << " drew " << draw;
    if (!comes) continue;
    ++came;
    ASSERT_FALSE(box.Spr->enabled()) << "unseen while it waits";
    ASSERT_FALSE(box.NoticeWnd->activeSelf());
    shortest = std::min(shortest, box.m_UpdateTime);
    longest = std::max(longest, box.m_UpdateTime);
  }
  ASSERT_GT(drewTheFirstLeftOut, 0) << "the table reaches the edge of the chances";
  EXPECT_NEAR(came / static_cast<double>(kShowings), 0.33, 0.02);
  EXPECT_GE(shortest, 15.0f);
  EXPECT_LT(shortest, 15.5f);
  EXPECT_LE(longest, 60.0f);
  EXPECT_GT(longest, 59.5f);
}

// Boxes one after another in one play, as the HUD's showings bring them: each comes into sight
// when its wait is over, an untouched one leaves 7.5 s later, a tapped one clicks, opens its
// window and stays until the window is closed, and a tap never keeps the next box away.
TEST_F(MetaPanelsTest, EachGiftBoxComesAfterItsWaitStaysSevenAndAHalfSecondsOrUntilItsWindowCloses) {
  StartOn(2024, 6, 1);
  ASSERT_TRUE(Tap("title.play"));
  Frame();
  RandomGiftBox& box = *game_->giftBox;
  flowtest::SoundCounter sounds;
  enum class Then { LeftAlone, TappedAndClosed, TappedAndBackKey };
  const Then boxes[] = {Then::TappedAndClosed, Then::LeftAlone, Then::TappedAndBackKey, Then::LeftAlone};
  int n = 0;
  for (Then then : boxes) {
    SCOPED_TRACE(++n);
    for (int tries = 0; tries < 100 && !box.gameObject().activeSelf(); ++tries) box.RandomStart();
    ASSERT_TRUE(box.gameObject().activeSelf());
    const float wait = box.m_UpdateTime;
    int frames = 0;
    for (; frames < 61 * 60 && !GiftInSight(); ++frames) Frame();
    ASSERT_TRUE(GiftInSight()) << "a box that waited " << wait << " s never came";
    EXPECT_NEAR(frames * wiretest::kStep, wait, 2 * wiretest::kStep);
    if (then == Then::LeftAlone) {
      int seen = 0;
      for (; seen < 20 * 60 && box.gameObject().activeSelf(); ++seen) Frame();
      EXPECT_NEAR(seen * wiretest::kStep, 7.5, 2 * wiretest::kStep) << "in sight for its time, then gone";
      EXPECT_FALSE(box.NoticeWnd->activeInHierarchy());
      continue;
    }
    Run(2);
    sounds.Clear();
    ASSERT_TRUE(Tap("gift.open"));
    EXPECT_EQ(sounds.Clicks(), 1) << "the tap clicks";
    EXPECT_FALSE(box.Spr->enabled());
    EXPECT_TRUE(box.NoticeWnd->activeInHierarchy());
    Run(10);
    EXPECT_TRUE(box.NoticeWnd->activeInHierarchy()) << "a tapped box has no time limit";
    if (then == Then::TappedAndClosed)
      ASSERT_TRUE(Tap("gift.close"));
    else
      svctest::PressBack(*scene_);
    EXPECT_FALSE(box.NoticeWnd->activeInHierarchy());
    EXPECT_FALSE(box.gameObject().activeSelf());
  }
}

// Opened boxes whose video is watched: each pays the reward its text shows, the four rewards come
// by their weights, and the item reward gives every one of the four kinds, the bomb included.
TEST_F(MetaPanelsTest, AWatchedGiftBoxVideoPaysItsRewardByWeightAndEveryItemKind) {
  StartOn(2024, 6, 1);
  ASSERT_TRUE(Tap("title.play"));
  Frame();
  RandomGiftBox& box = *game_->giftBox;
  struct Reward {
    const char* what;
    double share;
    int gems, coins, items, letters;
  } const rewards[RandomGiftBox::RewardKinds] = {
      {"20 gems", 0.60, 20, 0, 0, 0},
      {"a coin", 0.20, 0, 1, 0, 0},
      {"an item", 0.15, 0, 0, 1, 0},
      {"the first missing letter", 0.05, 0, 0, 0, 1},
  };
  constexpr int kBoxes = 4000;
  std::array<int, RandomGiftBox::RewardKinds> paid{};
  std::array<int, UserInfo::ItemMax> kinds{};
  for (int i = 0; i < kBoxes; ++i) {
    UserInfo& u = user();
    u.GemCount = 0;
    u.CashCount = 0;
    u.ItemArray = {};
    u.JackpotFlag = 0;  // no letters, so that a letter always has one to add (and no jackpot opens)
    // The next box to come, as a showing of the HUD brings it, and at once.
    for (int tries = 0; tries < 100 && !box.gameObject().activeSelf(); ++tries) box.RandomStart();
    ASSERT_TRUE(box.gameObject().activeSelf());
    box.m_UpdateTime = 0;
    Frame();
    ASSERT_TRUE(Tap("gift.open"));
    const int type = box.RewardedType;
    ASSERT_GE(type, 0);
    ASSERT_LT(type, RandomGiftBox::RewardKinds);
    for (int t = 0; t < RandomGiftBox::RewardKinds; ++t)
      ASSERT_EQ(box.TextList[static_cast<size_t>(t)]->activeSelf(), t == type) << "text " << t;
    box.RewardedVideoFinished(true);
    const Reward& want = rewards[type];
    SCOPED_TRACE(want.what);
    ASSERT_EQ(u.GemCount, want.gems);
    ASSERT_EQ(u.CashCount, want.coins);
    int items = 0;
    for (int k = 0; k < UserInfo::ItemMax; ++k) {
      items += u.ItemArray[static_cast<size_t>(k)];
      kinds[static_cast<size_t>(k)] += u.ItemArray[static_cast<size_t>(k)];
    }
    ASSERT_EQ(items, want.items);
    ASSERT_EQ(std::popcount(static_cast<unsigned>(u.JackpotFlag)), want.letters);
    if (want.letters) {
      ASSERT_EQ(u.JackpotFlag, 1) << "J comes first";
    }
    ASSERT_FALSE(box.NoticeWnd->activeInHierarchy());
    ++paid[static_cast<size_t>(type)];
  }
  for (int t = 0; t < RandomGiftBox::RewardKinds; ++t)
    EXPECT_NEAR(paid[static_cast<size_t>(t)] / static_cast<double>(kBoxes), rewards[t].share, 0.025) << rewards[t].what;
  const char* kindNames[UserInfo::ItemMax] = {"speed-up", "power-up", "stop-time", "bomb"};
  for (int k = 0; k < UserInfo::ItemMax; ++k)
    EXPECT_NEAR(kinds[static_cast<size_t>(k)] / static_cast<double>(paid[2]), 0.25, 0.1) << kindNames[k];
}

// The jackpot as the player sees it, moment by moment from its show: its fanfare once, the title
// alone, the first text at 0.4 s, the second at 0.5 s, the count-up from the end of the title's
// clip over 5 s, then the return button.
TEST_F(MetaPanelsTest, TheJackpotsTimelineFromItsFanfareToTheLastGem) {
  StartOn(2024, 6, 1);
  user().GemCount = 120;
  user().JackpotFlag = 127;
  flowtest::SoundCounter sounds;
  ASSERT_TRUE(Tap("title.play"));
  PanelJackpot& jp = *game_->refs.JackpotPanel;
  for (int i = 0; i < 120 && !jp.gameObject().activeSelf(); ++i) Frame();
  ASSERT_TRUE(jp.gameObject().activeSelf());
  EXPECT_EQ(sounds.Count(eSound::jackpot), 1);
  const float clip = jp.AniEndTime;
  ASSERT_GT(clip, 0.6f) << "the moments below expect a clip longer than the reveal";
  const int start = user().GemCount;
  struct Moment {
    const char* what;
    float at;           // seconds since the show, or since the clip's end
    bool fromClipEnd;
    int texts;          // revealed, in order
    bool counting;
    float counted;      // share of the 300 gems in the wallet
    bool done;          // the return button is there
  } const moments[] = {
      {"the title alone", 0.30f, false, 0, false, 0, false},
      {"the first text", 0.42f, false, 1, false, 0, false},
      {"still only the first", 0.47f, false, 1, false, 0, false},
      {"both texts", 0.53f, false, 2, false, 0, false},
      {"the clip ending", -0.05f, true, 2, false, 0, false},
      {"the count-up begun", 0.05f, true, 2, true, 0.01f, false},
      {"half way", 2.5f, true, 2, true, 0.5f, false},
      {"nearly there", 4.8f, true, 2, true, 0.96f, false},
      {"counted", 5.1f, true, 2, false, 1, true},
  };
  int frames = 0;
  for (const Moment& m : moments) {
    SCOPED_TRACE(m.what);
    const float at = m.at + (m.fromClipEnd ? clip : 0);
    for (; frames < static_cast<int>(std::lround(at / wiretest::kStep)); ++frames) Frame();
    EXPECT_EQ(jp.HideTextList[0]->activeSelf(), m.texts >= 1);
    EXPECT_EQ(jp.HideTextList[1]->activeSelf(), m.texts >= 2);
    EXPECT_EQ(jp.m_bCountUp, m.counting);
    EXPECT_EQ(ProgramDefine::InputEnable, m.counting || m.done) << "the back key waits for the count-up";
    EXPECT_NEAR(user().GemCount, start + m.counted * 300, 3);
    EXPECT_EQ(jp.ReturnButton->activeSelf(), m.done);
  }
  EXPECT_EQ(user().GemCount, start + 300);
  EXPECT_EQ(sounds.Count(eSound::jackpot), 1) << "one fanfare a show";
}

// Each of the five days: the marks of the days so far (today's included) and only today's video
// button; today's mark glows to its colour and back, once a second each way, for as long as the
// panel is open; and however it closes, the back key goes back to the scene under it.
TEST_F(MetaPanelsTest, EachDayMarksTheDaysSoFarGlowsTodayBackAndForthAndGivesTheBackKeyBack) {
  StartOn(2024, 6, 1);  // the first start counts no day
  enum class Close { Button, BackKey, Video };
  const struct {
    int day;
    Close close;
  } days[] = {{1, Close::Button}, {2, Close::BackKey}, {3, Close::Video}, {4, Close::Button}, {5, Close::BackKey}};
  const eng::Color glowColour{0, 1, 180.0f / 255.0f, 1};
  for (const auto& d : days) {
    SCOPED_TRACE(d.day);
    StartOn(2024, 6, 1 + d.day);
    PanelDaily& daily = *game_->refs.DailyPanel;
    ASSERT_TRUE(DailyShown());
    ASSERT_EQ(daily.daycheck, d.day);
    EXPECT_EQ(Top(), &daily.gameObject());
    for (int k = 1; k <= PanelDaily::RewardDays; ++k) {
      EXPECT_EQ(daily.m_checkOns[static_cast<size_t>(k - 1)]->activeSelf(), k <= d.day) << "the mark of day " << k;
      EXPECT_EQ(daily.m_RewardBtns[static_cast<size_t>(k - 1)]->activeSelf(), k == d.day) << "the button of day " << k;
    }
    // The glow: white to its colour, back to white, to its colour again, a second each way.
    const auto* mark = daily.m_checkOns[static_cast<size_t>(d.day - 1)]->GetComponent<kit::Sprite>();
    ASSERT_NE(mark, nullptr);
    int lit = -1, white = -1, litAgain = -1;
    eng::Color atLit{};
    for (int f = 0; f < 5 * 60 && litAgain < 0; ++f) {
      Frame();
      const eng::Color c = mark->GetTint();
      if (lit < 0 && c.r <= 0.02f) {
        lit = f;
        atLit = c;
      } else if (lit >= 0 && white < 0 && c.r >= 0.98f) {
        white = f;
      } else if (white >= 0 && c.r <= 0.02f) {
        litAgain = f;
      }
    }
    ASSERT_GE(litAgain, 0) << "lit " << lit << ", white again " << white;
    EXPECT_NEAR(atLit.g, glowColour.g, 0.02f);
    EXPECT_NEAR(atLit.b, glowColour.b, 0.02f);
    EXPECT_NEAR((white - lit) * wiretest::kStep, 1.0, 0.1) << "back to white over a second";
    EXPECT_NEAR((litAgain - white) * wiretest::kStep, 1.0, 0.1) << "and to its colour again";

    switch (d.close) {
      case Close::Button: ASSERT_TRUE(Tap("daily.close")); break;
      case Close::BackKey: svctest::PressBack(*scene_); break;
      case Close::Video: ASSERT_TRUE(Tap("daily.video")); break;  // skipped: the panel only closes
    }
    Run(1.5);
    EXPECT_FALSE(DailyShown());
    EXPECT_EQ(Top(), &game_->main->gameObject());
    svctest::PressBack(*scene_);
    EXPECT_TRUE(game_->refs.ExitPanel->IsOpen()) << "the back key reaches the scene again";
  }
}

}  // namespace
