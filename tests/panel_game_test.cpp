// The in-game HUD: the count-down of timed stages with its warning look and its one time-over,
// the pause, the three timed items with their progress and automatic renewal, the bomb, item
// counts and buttons, the stage number and the jackpot delay. Through the real main scene at a
// fixed step of 1/60 s.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/ProgramDefine.h"
#include "flow_test_support.h"
#include "kit/Label.h"
#include "kit/ProgressBar.h"
#include "stage/Enemy.h"

using flowtest::kStep;
using flowtest::MainScene;
using flowtest::StageLine;

namespace {

// Indices into the stage list that the fixture's constructor builds; the two must be kept in step.
constexpr int kPlain = 0;
constexpr int kArcs = 1;  // two arcs on its one ring
constexpr int k90 = 2;
constexpr int k150 = 3;

// Item kinds, used as the index into the user's item array and into the HUD's arrays of buttons,
// views, bars and counts.
constexpr int kSpeed = 0, kPower = 1, kStop = 2, kBomb = 3;

class PanelGameTest : public flowtest::FlowTest {
 protected:
  PanelGameTest() {
    std::vector<std::string> lines{StageLine(1), StageLine(1, 0, "2_2L0D2S0A_2L0D2S180A"), StageLine(1, 90),
                                   StageLine(1, 150)};
    // Plain stages fill the list up to 12, so tests can start further on, as the one that plays
    // stage 9 does.
    for (int i = 4; i < 12; ++i) lines.push_back(StageLine(1));
    assets.Stages(lines);
    // The notification is static and the callback captures this fixture, so the token is kept and
    // the destructor removes it. Otherwise a later time-over would call into a destroyed object.
    timeOvers = PanelGame::NotifyTimeOver.Add([this] { ++timeOverCount; });
  }
  ~PanelGameTest() override {
    rig.reset();
    sc.reset();
    PanelGame::NotifyTimeOver.Remove(timeOvers);
  }

  // The scene started at `stage` with `items` held, then play started from the title.
  // A fresh scene each time, so a test may play several set-ups.
  MainScene& Play(int stage, std::array<int, 4> items = {}, int jackpot = 0) {
    // The rig is built on the scene and has to go first. The static user data is reset after both
    // are gone and before the new rig is made, so no case sees the values of the one before.
    rig.reset();
    sc.reset();
    UserInfo::ResetForTests();
    sc = std::make_unique<eng::Scene>();
    rig = std::make_unique<MainScene>(*sc);
    rig->user().NowStage = stage;
    // Starting play costs a gem as the ticket, so some must be held.
    rig->user().GemCount = 10;
    rig->user().ItemArray = items;
    rig->user().JackpotFlag = jackpot;
    // The stage, items and jackpot letters are set before Start and before the tap on play, so the
    // HUD first opens with them.
    rig->Start();
    flowtest::Tap(rig->playBtn);
    return *rig;
  }
  PanelGame& hud() const { return *rig->hud; }
  std::string TimeText() const { return hud().lblTimeLimit->text(); }
  // An exact match with the warning colour. Text that is neither this nor white fails both checks,
  // so a half-changed look would be noticed.
  bool Warned() const {
    const eng::Color c = hud().lblTimeLimit->color;
    return c.r == 1 && c.g == 0 && c.b == 0.5215f && c.a == 1;
  }
  bool White() const { return hud().lblTimeLimit->color == eng::Color::White(); }
  bool ButtonShown(int kind) const { return hud().objIconBtns[static_cast<size_t>(kind)]->activeSelf(); }
  bool ViewShown(int kind) const { return hud().ViewTimeLimitList[static_cast<size_t>(kind)]->activeSelf(); }
  float Progress(int kind) const { return hud().ProgressBarArray[static_cast<size_t>(kind)]->value(); }
  std::string CountText(int kind) const { return hud().lblItemCntArray[static_cast<size_t>(kind)]->text(); }
  void TapItem(int kind) { flowtest::Tap(rig->itemBtns[static_cast<size_t>(kind)]); }
  // Frames until `cond` holds (at most `limit`); the number run, or -1.
  template <class F>
  int FramesUntil(F cond, int limit) {
    // The condition is tested after each frame and not before the first, so one that already holds
    // gives 1. Since -1 means the limit was reached, callers check for a result above 0.
    for (int i = 1; i <= limit; ++i) {
      sc->Frame(kStep);
      if (cond()) return i;
    }
    return -1;
  }

  // Declared before the rig, so that the scene is also destroyed after it.
  std::unique_ptr<eng::Scene> sc;
  std::unique_ptr<MainScene> rig;
  int timeOverCount = 0;
  Notification::Token timeOvers = 0;
};

TEST_F(PanelGameTest, AStageWithoutATimeLimitShowsNoTimeAndNeverRunsOut) {
  Play(kPlain);
  EXPECT_TRUE(MainScene::shown(rig->hud));
  EXPECT_FALSE(hud().objTime->activeSelf());
  flowtest::Run(*sc, 10);
  EXPECT_FALSE(hud().bStartTime);
  EXPECT_EQ(timeOverCount, 0);
  EXPECT_EQ(rig->player->Status(), Player::eStatus::play);
}

TEST_F(PanelGameTest, NinetySecondsCountDownTurnToTheWarningLookAndRunOutOnce) {
  Play(k90);
  EXPECT_TRUE(hud().objTime->activeSelf());
  EXPECT_EQ(TimeText(), "01:30");
  EXPECT_TRUE(White());
  EXPECT_FALSE(hud().bStartTime);  // until the time display's entry has finished
  ASSERT_GT(FramesUntil([&] { return hud().bStartTime; }, 60), 0);

  ASSERT_GT(FramesUntil([&] { return TimeText() == "01:29"; }, 120), 0);
  // From the first 01:29 to the first 00:21 is 68 seconds; the limit allows one more.
  ASSERT_GT(FramesUntil([&] { return TimeText() == "00:21"; }, 69 * 60), 0);
  EXPECT_TRUE(White());
  EXPECT_FALSE(hud().twScLimit->enabled());
  // One displayed second lasts about 60 frames. The bounds of 50 and 70 catch a clock that skips
  // or sticks at the change to the warning.
  const int toWarning = FramesUntil([&] { return TimeText() == "00:20"; }, 70);
  EXPECT_GT(toWarning, 50);
  EXPECT_TRUE(Warned());
  EXPECT_TRUE(hud().twScLimit->enabled() || hud().twScLimit->factor() > 0);  // the pulse ran

  // The display rounds down, so 00:20 first appears when just under 21 seconds are left. That is
  // why the end is 21 seconds away and not 20.
  const int toEnd = FramesUntil([&] { return timeOverCount > 0; }, 21 * 60);
  ASSERT_GT(toEnd, 0);
  EXPECT_NEAR(toEnd * kStep, 21.0f, 0.05f);  // 00:00 is shown during the last second
  EXPECT_EQ(TimeText(), "00:00");
  EXPECT_EQ(rig->player->Status(), Player::eStatus::fail);
  EXPECT_EQ(rig->phase(), SceneMain::eStage::fail);
  EXPECT_FALSE(MainScene::shown(rig->hud));
  EXPECT_EQ(rig->stage->DieCount, 0);  // a time-over is not a contact
  // Three more seconds show that the failed stage does not raise the time-over again.
  flowtest::Run(*sc, 3);
  EXPECT_EQ(timeOverCount, 1);
}

TEST_F(PanelGameTest, NoWarningWhileWholeMinutesRemainEvenInTheirLastSeconds) {
  Play(k150);
  EXPECT_EQ(TimeText(), "02:30");
  bool warnedEarly = false;
  std::vector<std::string> seen;
  const int frames = FramesUntil(
      [&] {
        // The colour is checked on each frame with a whole minute left. 01:15 and 01:00 are the
        // telling cases: their seconds part is 20 or less, yet the text must stay white.
        if (hud().minTime > 0 && !White()) warnedEarly = true;
        if (TimeText() == "02:15" || TimeText() == "01:15" || TimeText() == "01:00") {
          // The same text stands for many frames, so it is recorded only when it differs from the
          // last one.
          if (seen.empty() || seen.back() != TimeText()) seen.push_back(TimeText());
        }
        return hud().minTime == 0 && hud().scCount == 20;
      },
      131 * 60);
  // From 02:30 to the first 00:20 takes about 129 seconds. The limit of 131 leaves room for the
  // entry animation that runs before the clock starts.
  ASSERT_GT(frames, 0);
  EXPECT_FALSE(warnedEarly);
  EXPECT_EQ(seen, (std::vector<std::string>{"02:15", "01:15", "01:00"}));
  EXPECT_TRUE(Warned());
}

TEST_F(PanelGameTest, AContinueGivesATimedStageItsFullTimeAgain) {
  Play(k90);
  flowtest::Run(*sc, 30);
  EXPECT_EQ(TimeText(), "01:00");
  // The failure is raised by hand, in the way an enemy contact would bring it. The 1.6 seconds
  // after it cover the panel's one-second wait and its half-second grow, so that the continue
  // button can be tapped.
  rig->player->StageFailed();
  Player::NotifyEnemyHit.Raise();
  flowtest::Run(*sc, 1.6f);
  flowtest::Tap(rig->fail->BtnContinue);
  EXPECT_EQ(TimeText(), "01:30");
  EXPECT_FLOAT_EQ(hud().delta, 90);
  EXPECT_TRUE(White());
}

TEST_F(PanelGameTest, APauseHoldsTheCountDownTheItemsAndTheJackpotDelay) {
  Play(k90, {1, 1, 1, 0}, PanelGame::AllJackpotLetters);
  flowtest::Run(*sc, 0.5f);
  TapItem(kSpeed);
  TapItem(kPower);
  TapItem(kStop);
  // Together with the half second above this makes 0.75 seconds of play, which is short of the
  // one-second jackpot delay. The check is therefore still armed when the pause begins, and the
  // test can see that it is held.
  flowtest::Run(*sc, 0.25f);
  ProgramDefine::bGamePause = true;
  const float delta = hud().delta, speed = hud().SpeedItemTime, power = hud().PowerItemTime,
              stop = hud().StopItemTime, jackpot = hud().fJackPotUpdateTime;
  // Five seconds would be enough for the jackpot delay to run out if the pause did not hold it.
  flowtest::Run(*sc, 5);
  EXPECT_FLOAT_EQ(hud().delta, delta);
  EXPECT_FLOAT_EQ(hud().SpeedItemTime, speed);
  EXPECT_FLOAT_EQ(hud().PowerItemTime, power);
  EXPECT_FLOAT_EQ(hud().StopItemTime, stop);
  EXPECT_FLOAT_EQ(hud().fJackPotUpdateTime, jackpot);
  EXPECT_TRUE(hud().bJackPotCheck);
  ProgramDefine::bGamePause = false;
  flowtest::Run(*sc, 0.1f);
  EXPECT_LT(hud().delta, delta);
  EXPECT_LT(hud().SpeedItemTime, speed);
  EXPECT_LT(hud().PowerItemTime, power);
  EXPECT_LT(hud().StopItemTime, stop);
}

// The delay counts unpaused time. In the third case half a second is played, two seconds are
// paused and the other half second follows, so the check runs out after 3 seconds of frames. A
// flag of 63 does not arm it.
TEST_F(PanelGameTest, JackpotFallsDueAfterOneSecondOfUnpausedPlay) {
  struct Case {
    int flag;
    float pauseAt, pauseFor;  // a pause after pauseAt seconds
    bool armed;
    float dueAfter;  // seconds of frames until the check has run out
  } cases[] = {
      {PanelGame::AllJackpotLetters, 0, 0, true, 1},
      {PanelGame::AllJackpotLetters | 128, 0, 0, true, 1},  // other bits do not matter
      {PanelGame::AllJackpotLetters, 0.5f, 2, true, 3},
      {63, 0, 0, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.flag);
    Play(kPlain, {}, c.flag);
    EXPECT_EQ(hud().bJackPotCheck, c.armed);
    if (!c.armed) continue;
    int frames = 0;
    while (hud().bJackPotCheck && frames < 600) {
      const float t = frames * kStep;
      // Set before each frame from the time already run. A pauseFor of 0 keeps the game unpaused
      // throughout.
      ProgramDefine::bGamePause = c.pauseFor > 0 && t >= c.pauseAt && t < c.pauseAt + c.pauseFor;
      sc->Frame(kStep);
      ++frames;
    }
    // The pause flag is static, so it is cleared before the next case.
    ProgramDefine::bGamePause = false;
    EXPECT_NEAR(frames * kStep, c.dueAfter, 2 * kStep);
  }
}

// One use lasts 22 seconds. With two held, the tap takes the first and the renewal takes the
// second when the time runs out, so the effect lasts 44 seconds in all.
TEST_F(PanelGameTest, SpeedUpRenewsItselfWhileAutoUseHasOnesLeftThenEnds) {
  ProgramDefine::OptionAutoUse = true;
  Play(kPlain, {2, 0, 0, 0});
  flowtest::SoundCounter sounds;
  TapItem(kSpeed);
  EXPECT_EQ(sounds.Count(eSound::use_item_1), 1);
  EXPECT_EQ(CountText(kSpeed), "1");
  EXPECT_TRUE(rig->player->LineSpeedGrade());
  EXPECT_TRUE(ViewShown(kSpeed));
  EXPECT_FLOAT_EQ(Progress(kSpeed), 1);

  flowtest::Run(*sc, 11);
  EXPECT_NEAR(Progress(kSpeed), 0.5f, 0.01f);
  // The renewal is seen by the count dropping to 0. The 11 seconds already run are added to the
  // frames counted here to give the full 22.
  const int renewed = FramesUntil([&] { return rig->user().ItemArray[kSpeed] == 0; }, 12 * 60);
  EXPECT_NEAR((11 * 60 + renewed) * kStep, 22.0f, 2 * kStep);
  EXPECT_EQ(CountText(kSpeed), "0");
  EXPECT_GT(Progress(kSpeed), 0.99f);
  EXPECT_TRUE(hud().bUseSpeedItem);
  EXPECT_TRUE(rig->player->LineSpeedGrade());
  // The button stays with a count of 0 because the renewed item is still in force; it goes when
  // the effect ends.
  EXPECT_TRUE(ButtonShown(kSpeed));
  EXPECT_EQ(sounds.Count(eSound::use_item_1), 1);  // a renewal is silent

  const int ended = FramesUntil([&] { return !hud().bUseSpeedItem; }, 23 * 60);
  EXPECT_NEAR(ended * kStep, 22.0f, 2 * kStep);
  EXPECT_FALSE(rig->player->LineSpeedGrade());
  EXPECT_FALSE(ViewShown(kSpeed));
  EXPECT_FALSE(ButtonShown(kSpeed));
  EXPECT_FLOAT_EQ(Progress(kSpeed), 0);
}

// With one held the button disappears at the end, with two it stays, since the second is left for
// the player to use.
TEST_F(PanelGameTest, WithoutAutoUseAPowerUpEndsAfterFifteenSecondsHoweverManyAreHeld) {
  struct Case {
    int held;
    bool buttonAfter;
  } cases[] = {{1, false}, {2, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.held);
    ProgramDefine::OptionAutoUse = false;
    Play(kPlain, {0, c.held, 0, 0});
    TapItem(kPower);
    EXPECT_TRUE(rig->player->AngleSpeedGrade());
    EXPECT_TRUE(rig->player->PowerEffect->activeSelf());
    EXPECT_TRUE(ButtonShown(kPower));  // stays while in force, even when none is left
    EXPECT_EQ(CountText(kPower), std::to_string(c.held - 1));
    const int ended = FramesUntil([&] { return !hud().bUsePowerItem; }, 16 * 60);
    EXPECT_NEAR(ended * kStep, 15.0f, 2 * kStep);
    EXPECT_EQ(rig->user().ItemArray[kPower], c.held - 1);  // nothing taken by itself
    EXPECT_FALSE(rig->player->AngleSpeedGrade());
    EXPECT_FALSE(rig->player->PowerEffect->activeSelf());
    EXPECT_EQ(ButtonShown(kPower), c.buttonAfter);
    EXPECT_FALSE(ViewShown(kPower));
  }
}

TEST_F(PanelGameTest, ATimedItemInForceRefusesASecondUseAndNoneHeldDoesNothing) {
  Play(kPlain, {2, 0, 1, 0});
  flowtest::SoundCounter sounds;
  TapItem(kSpeed);
  // The second tap is refused while the first use is running: of the two held one remains, and the
  // sound has played once.
  TapItem(kSpeed);
  EXPECT_EQ(rig->user().ItemArray[kSpeed], 1);
  EXPECT_EQ(sounds.Count(eSound::use_item_1), 1);
  // Called directly because the buttons of items with a count of 0 are not shown.
  hud().UseItemPower();  // none held
  hud().UseItemBomb();
  EXPECT_FALSE(hud().bUsePowerItem);
  EXPECT_FALSE(rig->player->AngleSpeedGrade());
  EXPECT_EQ(sounds.Count(eSound::use_item_2) + sounds.Count(eSound::use_bomb), 0);
  TapItem(kStop);
  hud().UseItemTime();
  EXPECT_EQ(sounds.Count(eSound::use_item_3), 1);
  // No frame has run since the use, so the bar is still exactly full.
  EXPECT_FLOAT_EQ(Progress(kStop), 1);
}

TEST_F(PanelGameTest, StopTimeInForceAtAClearRunsOnInTheNextStageAndThenReleasesItsArcs) {
  Play(kPlain, {0, 0, 1, 0});
  TapItem(kStop);
  EXPECT_TRUE(ViewShown(kStop));
  ASSERT_TRUE(rig->HoldUntilStageEnds());
  ASSERT_EQ(rig->phase(), SceneMain::eStage::clear);
  const float left = hud().StopItemTime;
  // With more than three seconds left, the wait below would visibly shorten the time if the hidden
  // HUD went on counting.
  ASSERT_GT(left, 3.0f);
  flowtest::Run(*sc, 3);  // the result: the HUD is hidden, its time stands
  EXPECT_FLOAT_EQ(hud().StopItemTime, left);
  flowtest::Tap(rig->result->BtnNext);
  ASSERT_EQ(rig->stage->NowLevel(), kArcs);
  Enemy* arc = rig->field.arcs[0][0];
  EXPECT_TRUE(arc->m_bCreate);
  // The arc belongs to the new stage and was created while the stop was in force, so it has to
  // start out stopped. It is released after the time left at the clear, not after a fresh full
  // period.
  EXPECT_TRUE(arc->bStopFlag);
  EXPECT_TRUE(hud().bUseStopItem);
  const int released = FramesUntil([&] { return !hud().bUseStopItem; }, 8 * 60);
  EXPECT_NEAR(released * kStep, left, 2 * kStep);
  EXPECT_FALSE(arc->bStopFlag);
  EXPECT_FALSE(ViewShown(kStop));
  EXPECT_FALSE(ButtonShown(kStop));
}

// The bomb has no running time that would refuse a second use, so three taps in a row each take
// one and sound once. The button is hidden as soon as the count reaches 0.
TEST_F(PanelGameTest, ThreeBombsMeanThreeUsesAndTheButtonGoesWithTheLast) {
  Play(kArcs, {0, 0, 0, 3});
  flowtest::SoundCounter sounds;
  Enemy* arc = rig->field.arcs[0][0];
  ASSERT_TRUE(arc->m_bCreate);
  for (int i = 1; i <= 3; ++i) {
    TapItem(kBomb);
    EXPECT_EQ(rig->user().ItemArray[kBomb], 3 - i);
    EXPECT_EQ(CountText(kBomb), std::to_string(3 - i));
    EXPECT_EQ(sounds.Count(eSound::use_bomb), i);
    EXPECT_EQ(ButtonShown(kBomb), i < 3) << i;
  }
  EXPECT_FALSE(arc->m_bCreate);
  EXPECT_FALSE(rig->field.arcs[0][1]->m_bCreate);
}

// The number shown is the stage index plus one, padded to three digits: 0 gives 001 and 9 gives
// 010.
TEST_F(PanelGameTest, ShowSetsCountsButtonsAndTheStageNumber) {
  struct Case {
    int stage;
    std::array<int, 4> items;
    const char* number;
  } cases[] = {{0, {2, 0, 1, 0}, "001"}, {9, {0, 5, 0, 12}, "010"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.number);
    Play(c.stage, c.items);
    EXPECT_EQ(hud().lblLevelNum->text(), c.number);
    EXPECT_TRUE(hud().spLevel->gameObject().activeSelf());
    for (int k = 0; k < 4; ++k) {
      EXPECT_EQ(CountText(k), std::to_string(c.items[static_cast<size_t>(k)])) << k;
      EXPECT_EQ(ButtonShown(k), c.items[static_cast<size_t>(k)] > 0) << k;
      EXPECT_FALSE(hud().ItemTweener[static_cast<size_t>(k)]->enabled()) << k;  // counts equal: no animation
    }
  }
  // A pickup changes one count: only that count animates.
  ASSERT_FALSE(ButtonShown(kSpeed));
  // The user data changes first and UpdateUserItem then brings the HUD up to date. The speed count
  // goes from 0 to 1, so its button appears along with the animation.
  rig->user().AddItem(kSpeed, 1);
  rig->main->UpdateUserItem();
  EXPECT_TRUE(hud().ItemTweener[kSpeed]->enabled());
  EXPECT_FALSE(hud().ItemTweener[kPower]->enabled());
  EXPECT_TRUE(ButtonShown(kSpeed));
  EXPECT_EQ(CountText(kSpeed), "1");
}

TEST_F(PanelGameTest, TheBadgeFadesOnceItsEntryHasPlayed) {
  Play(kPlain);
  EXPECT_FLOAT_EQ(hud().spLevel->alpha, 1);
  // The fade must not be running yet at full alpha. After one second the alpha is below 1, so the
  // fade has started within that time.
  EXPECT_FALSE(hud().twApLevel->enabled());
  flowtest::Run(*sc, 1.0f);
  EXPECT_LT(hud().spLevel->alpha, 1);
}

}  // namespace
