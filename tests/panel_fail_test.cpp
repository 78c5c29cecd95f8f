// The fail panel: the one-second wait with the back key silenced, the grow in, the end of the
// score streak, vibration by the option, the prices of continue and restart with their counters
// per stage, home, the rewarded-video answer, and a close while still waiting. Through the real
// main scene at a fixed step of 1/60 s.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/BackKeyScript.h"
#include "core/ProgramDefine.h"
#include "flow_test_support.h"
#include "stage/RollObject.h"

using flowtest::kStep;
using flowtest::MainScene;

namespace {

class PanelFailTest : public flowtest::FlowTest {
 protected:
  PanelFailTest() {
    std::vector<std::string> lines;
    for (int i = 0; i < 10; ++i) lines.push_back(flowtest::StageLine(1));
    assets.Stages(lines);
  }
  ~PanelFailTest() override {
    rig.reset();
    sc.reset();
  }

  // A fresh scene playing `stage` with `gems` (after the ticket), failed by an enemy contact.
  MainScene& FailAt(int stage, int gems) {
    rig.reset();
    sc.reset();
    UserInfo::ResetForTests();
    sc = std::make_unique<eng::Scene>();
    rig = std::make_unique<MainScene>(*sc);
    rig->user().NowStage = stage;
    rig->user().GemCount = gems + 1;
    rig->Start();
    flowtest::Tap(rig->playBtn);
    sc->Frame(kStep);
    Fail();
    return *rig;
  }
  void Fail() {
    rig->player->StageFailed();
    rig->stage->StageFailed();
    Player::NotifyEnemyHit.Raise();
  }
  // Waits for the panel to be fully open.
  void Open() { flowtest::Run(*sc, 1.55f); }
  bool Shown() const { return MainScene::shown(rig->fail); }
  PanelFail& panel() const { return *rig->fail; }

  std::unique_ptr<eng::Scene> sc;
  std::unique_ptr<MainScene> rig;
};

TEST_F(PanelFailTest, OpensOneSecondAfterTheFailureWithTheBackKeyIgnoredMeanwhile) {
  flowtest::SoundCounter sounds;
  FailAt(0, 5);
  EXPECT_EQ(sounds.Count(eSound::failed), 1);
  EXPECT_FALSE(Shown());
  EXPECT_FALSE(ProgramDefine::InputEnable);
  EXPECT_EQ(BackKeyScript::GetManager()->nowBackObject, &panel().gameObject());

  flowtest::Frames(*sc, 30);
  flowtest::BackKey(*sc);  // ignored while waiting
  EXPECT_EQ(BackKeyScript::GetManager()->nowBackObject, &panel().gameObject());
  EXPECT_TRUE(panel().IsInvoking("ShowReal"));
  flowtest::Frames(*sc, 28);
  EXPECT_FALSE(Shown());
  sc->Frame(kStep);  // 1 s
  EXPECT_TRUE(Shown());
  EXPECT_TRUE(ProgramDefine::InputEnable);
  EXPECT_EQ(panel().TweenObj->Operation, GrowShrinkTween::eOperationState::grow);
  flowtest::Run(*sc, 0.5f);
  EXPECT_FLOAT_EQ(panel().transform().localScale.x, 1);

  // Once open, the back key goes home as the home button does (a failed stage with no panel
  // would leave nothing to tap but the header's menu): the click, the title, nothing paid.
  const int gems = rig->user().GemCount;
  flowtest::SoundCounter clicks;
  flowtest::BackKey(*sc);
  EXPECT_EQ(clicks.Clicks(), 1);
  EXPECT_EQ(BackKeyScript::GetManager()->nowBackObject, &rig->main->gameObject());
  EXPECT_EQ(rig->phase(), SceneMain::eStage::title);
  flowtest::Run(*sc, 0.5f);
  EXPECT_FALSE(Shown());
  EXPECT_TRUE(MainScene::shown(rig->title));
  EXPECT_EQ(rig->user().GemCount, gems);
}

// A failure while the exit question is open: the fail panel opens on top of the back-key stack,
// and the back key there goes home and takes the question away too, so the run is never left on
// a failed stage with no panel.
TEST_F(PanelFailTest, AFailureUnderTheExitQuestionGoesHomeOnTheBackKey) {
  rig.reset();
  sc.reset();
  UserInfo::ResetForTests();
  sc = std::make_unique<eng::Scene>();
  rig = std::make_unique<MainScene>(*sc);
  rig->user().GemCount = 4;
  rig->Start();
  flowtest::Tap(rig->playBtn);
  sc->Frame(kStep);
  flowtest::BackKey(*sc);
  ASSERT_TRUE(rig->exit->IsOpen());
  Fail();
  Open();
  ASSERT_TRUE(Shown());
  flowtest::BackKey(*sc);
  EXPECT_EQ(rig->phase(), SceneMain::eStage::title);
  flowtest::Run(*sc, 0.5f);
  EXPECT_FALSE(Shown());
  EXPECT_FALSE(rig->exit->IsOpen());
  EXPECT_FALSE(ProgramDefine::bGamePause);
  EXPECT_TRUE(MainScene::shown(rig->title));
  EXPECT_EQ(rig->user().GemCount, 3);  // the ticket, nothing more
}

TEST_F(PanelFailTest, AFailureEndsTheScoreStreakAndVibratesOnlyWithTheOption) {
  for (bool vibration : {true, false}) {
    SCOPED_TRACE(vibration);
    ProgramDefine::OptionVibration = vibration;
    env.device->vibrations = 0;
    rig.reset();
    sc.reset();
    UserInfo::ResetForTests();
    sc = std::make_unique<eng::Scene>();
    rig = std::make_unique<MainScene>(*sc);
    rig->Start();
    flowtest::Tap(rig->playBtn);
    rig->user().MyScore = 1430;
    Fail();
    EXPECT_EQ(rig->user().MyScore, 0);
    EXPECT_EQ(env.device->vibrations, vibration ? 1 : 0);
    Open();
    EXPECT_TRUE(Shown());
  }
}

TEST_F(PanelFailTest, ContinueCostsThreeGemsAndCountsPaidContinuesPerStage) {
  struct Case {
    const char* name;
    int gems;
    int priorCount, priorStage;  // the counters before this continue
    int stage;
    int gemsAfter;
    int count, countStage;
  } cases[] = {
      {"exactly three", 3, 0, 0, 4, 0, 1, 4},
      {"second on the same stage", 9, 1, 4, 4, 6, 2, 4},
      {"after one on the stage before", 5, 1, 6, 7, 2, 1, 7},
      // Short of gems the player goes on unpaid (an interstitial would pay, once ads exist).
      {"two gems", 2, 1, 4, 4, 2, 1, 4},
      {"none", 0, 0, 0, 4, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FailAt(c.stage, c.gems);
    panel().ContinueCount = c.priorCount;
    panel().ContinueStage = c.priorStage;
    Open();
    flowtest::SoundCounter sounds;
    flowtest::Tap(panel().BtnContinue);
    EXPECT_EQ(sounds.Clicks(), 1);
    EXPECT_EQ(rig->user().GemCount, c.gemsAfter);
    EXPECT_EQ(panel().ContinueCount, c.count);
    EXPECT_EQ(panel().ContinueStage, c.countStage);
    EXPECT_EQ(rig->phase(), SceneMain::eStage::game);
    EXPECT_EQ(rig->player->Status(), Player::eStatus::play);
    EXPECT_EQ(panel().ReTryContinueCount, 0);
  }
}

TEST_F(PanelFailTest, RestartCostsOneGemAndStartsTheStageAfresh) {
  struct Case {
    int gems;
    int gemsAfter;
    int count;
  } cases[] = {{1, 0, 1}, {4, 3, 1}, {0, 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.gems);
    FailAt(2, c.gems);
    Open();
    flowtest::Tap(panel().BtnRetry);
    EXPECT_EQ(rig->user().GemCount, c.gemsAfter);
    EXPECT_EQ(panel().ReTryContinueCount, c.count);
    EXPECT_EQ(panel().ReTryStage, c.count ? 2 : 0);
    EXPECT_EQ(panel().ContinueCount, 0);
    EXPECT_EQ(rig->phase(), SceneMain::eStage::game);
    EXPECT_EQ(rig->stage->DieCount, 0);
    EXPECT_FLOAT_EQ(rig->stage->RollList[0]->AngleSpan(), 360.0f);
    flowtest::Run(*sc, 0.5f);
    EXPECT_FALSE(Shown());
  }
}

TEST_F(PanelFailTest, TheCountersLastAcrossOpeningsOfTheRun) {
  FailAt(3, 10);
  Open();
  flowtest::Tap(panel().BtnRetry);
  Fail();
  Open();
  flowtest::Tap(panel().BtnRetry);
  Fail();
  Open();
  flowtest::Tap(panel().BtnContinue);
  EXPECT_EQ(panel().ReTryContinueCount, 2);
  EXPECT_EQ(panel().ContinueCount, 1);
  EXPECT_EQ(rig->user().GemCount, 10 - 1 - 1 - 3);
}

TEST_F(PanelFailTest, HomeClicksAndReturnsToTheTitle) {
  FailAt(5, 3);
  Open();
  flowtest::SoundCounter sounds;
  flowtest::Tap(panel().BtnHome);
  EXPECT_EQ(sounds.Clicks(), 1);
  EXPECT_EQ(rig->phase(), SceneMain::eStage::title);
  EXPECT_EQ(rig->user().GemCount, 3);
  EXPECT_EQ(rig->user().NowStage, 5);
  flowtest::Run(*sc, 0.5f);
  EXPECT_FALSE(Shown());
}

TEST_F(PanelFailTest, ARewardedVideoAnswerActsOnlyWhileThePanelIsShown) {
  FailAt(1, 0);
  panel().RewardedVideoFinished(true);  // still waiting: hidden
  EXPECT_EQ(rig->phase(), SceneMain::eStage::fail);
  struct Case {
    bool watched;
    SceneMain::eStage phase;
  } cases[] = {{true, SceneMain::eStage::game}, {false, SceneMain::eStage::title}};
  for (const auto& c : cases) {
    FailAt(1, 0);
    Open();
    panel().RewardedVideoFinished(c.watched);
    EXPECT_EQ(rig->phase(), c.phase) << c.watched;
  }
}

TEST_F(PanelFailTest, ClosedWhileWaitingItNeverOpensAndTheBackKeyComesBack) {
  FailAt(0, 3);
  rig->main->GoHome();
  EXPECT_TRUE(ProgramDefine::InputEnable);
  EXPECT_FALSE(panel().IsInvoking("ShowReal"));
  flowtest::Run(*sc, 2);
  EXPECT_FALSE(Shown());
  EXPECT_TRUE(MainScene::shown(rig->title));
}

}  // namespace
