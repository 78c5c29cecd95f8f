// The pause panel: it halts the HUD's timers while open, shows the stage number with three
// digits, takes the back key while open (closing it resumes play and does not ask to quit), and
// its buttons lead back into play, home, the avatars and the collection.
#include <gtest/gtest.h>

#include <memory>

#include "engine/Log.h"
#include "flow_test_support.h"
#include "panels_test_support.h"

namespace {

using paneltest::PanelsTest;

// Adds nothing to the shared fixture; the empty class only gives these tests a suite name of their
// own.
class PanelPauseTest : public PanelsTest {};

TEST_F(PanelPauseTest, ShowPausesAndTakesTheBackKeyHideResumesAndGivesItBack) {
  StartScene();
  ASSERT_EQ(Top(), &base->gameObject());
  pause->Show();
  EXPECT_TRUE(Shown(pause));
  EXPECT_TRUE(ProgramDefine::bGamePause);
  EXPECT_EQ(Top(), &pause->gameObject());
  pause->Show();  // a second show changes nothing on the stack
  EXPECT_EQ(BackKeyScript::GetManager()->backList.size(), 1u);

  pause->Hide();
  EXPECT_FALSE(Shown(pause));
  EXPECT_FALSE(ProgramDefine::bGamePause);
  EXPECT_EQ(Top(), &base->gameObject());
  EXPECT_TRUE(BackKeyScript::GetManager()->backList.empty());
  EXPECT_EQ(clicks->count, 0);  // showing and hiding make no sound of their own
}

TEST_F(PanelPauseTest, StageNumberIsTheProfileStagePlusOneWithAtLeastThreeDigits) {
  struct Case {
    int stage;
    const char* label;
  };
  // The label is the stage index plus one, padded with zeros to three digits: 6 gives 7 and so
  // "007". 998 is the last index that fits three digits, and 999 must widen to "1000", not be cut.
  const Case cases[] = {{0, "001"}, {6, "007"}, {41, "042"}, {98, "099"}, {998, "999"}, {999, "1000"}};
  StartScene();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stage);
    // Set while the pause is hidden, so the label read afterwards has to come from the Show that
    // follows.
    user().NowStage = c.stage;
    pause->Show();
    EXPECT_EQ(pauseLevel->text(), c.label);
    pause->Hide();
  }
}

TEST_F(PanelPauseTest, BackKeyClosesThePauseAndResumesWithoutOpeningTheExitPanel) {
  StartScene();
  header->ShowPauseBtn(true);
  ASSERT_TRUE(Tap("header.pause"));
  // Drops the click of the tap that opened the pause, so the single click expected below belongs
  // to the back key.
  clicks->count = 0;

  BackKey();
  EXPECT_FALSE(Shown(pause));
  EXPECT_FALSE(ProgramDefine::bGamePause);
  EXPECT_FALSE(exit->IsOpen());
  EXPECT_EQ(base->escCount, 0);
  EXPECT_EQ(clicks->count, 1);
  EXPECT_EQ(Top(), &base->gameObject());
}

TEST_F(PanelPauseTest, AvatarAndCollectionButtonsGrowTheirPanelsIn) {
  {
    eng::Scene::BuildScope build(scene);
    auto make = [&](const char* name) {
      eng::GameObject* o = scene.CreateObject(name);
      // Added ahead of the panel on the same object. The test never assigns TweenObj itself,
      // though it reads the tween through it further down.
      o->AddComponent<GrowShrinkTween>();
      return o->AddComponent<PanelInterface>();
    };
    pause->AvatarPanel = make("PanelAvatar");
    pause->CollectPanel = make("PanelCollection");
  }
  // Both start hidden, so a panel that is shown later was opened by its button.
  pause->AvatarPanel->HideNormal();
  pause->CollectPanel->HideNormal();
  StartScene();
  pause->Show();

  ASSERT_TRUE(Tap("pause.avatar"));
  EXPECT_TRUE(Shown(pause->AvatarPanel));
  // No frame has run since the tap, so the growing must begin within the tap itself.
  EXPECT_EQ(pause->AvatarPanel->TweenObj->Operation, GrowShrinkTween::eOperationState::grow);
  EXPECT_FALSE(Shown(pause->CollectPanel));
  EXPECT_EQ(clicks->count, 1);
  // Hidden by hand so that the later check on this panel fails if the collection button opens the
  // wrong one.
  pause->AvatarPanel->HideNormal();

  ASSERT_TRUE(Tap("pause.collection"));
  EXPECT_TRUE(Shown(pause->CollectPanel));
  EXPECT_FALSE(Shown(pause->AvatarPanel));
  // A running total: one click from the avatar button and one from this one.
  EXPECT_EQ(clicks->count, 2);
  EXPECT_TRUE(Shown(pause));  // the pause stays underneath
  EXPECT_TRUE(ProgramDefine::bGamePause);
}

// Continue and home go through the main scene controller.
class PanelPauseFlowTest : public flowtest::FlowTest {
 protected:
  // Brings every test to the same point: the stage is running, the pause is built and hidden. The
  // stage lines are supplied before the main scene is made, and the pause panel is wired to its
  // controller before Start.
  PanelPauseFlowTest() {
    assets.Stages({flowtest::StageLine(1), flowtest::StageLine(1)});
    {
      eng::Scene::BuildScope build(scene);
      rig = std::make_unique<flowtest::MainScene>(scene);
      eng::GameObject* o = scene.CreateObject("PanelPause");
      pause = o->AddComponent<PanelPause>();
      pause->lblLevelNum = scene.CreateObject("LevelNum", o)->AddComponent<kit::Label>();
      btnContinue = scene.CreateObject("Continue", o)->AddComponent<kit::Button>();
      btnHome = scene.CreateObject("Home", o)->AddComponent<kit::Button>();
      pause->BtnContinue = btnContinue;
      pause->BtnHome = btnHome;
      pause->SM = rig->main;
    }
    // Enough for the play button's ticket, which takes one gem and leaves 4.
    rig->user().GemCount = 5;
    rig->Start();
    // The panel was built switched on, so it is hidden before play is tapped.
    pause->Hide();
    flowtest::Tap(rig->playBtn);
    scene.Frame(flowtest::kStep);
  }

  // Declared before the rig built on it: members are destroyed in reverse order, so the rig goes
  // first.
  eng::Scene scene;
  std::unique_ptr<flowtest::MainScene> rig;
  PanelPause* pause = nullptr;
  kit::Button* btnContinue = nullptr;
  kit::Button* btnHome = nullptr;
};

TEST_F(PanelPauseFlowTest, ContinueGoesOnWithTheStage) {
  ASSERT_EQ(rig->phase(), SceneMain::eStage::game);
  pause->Show();
  // Created after Show, so it counts only what the tap causes.
  flowtest::SoundCounter sounds;
  eng::LogCapture log;
  flowtest::Tap(btnContinue);
  // The phase is game both before and after the tap, so it cannot show that the button did
  // anything; the log entry can.
  EXPECT_EQ(log.Count("GameContinue"), 1u);
  EXPECT_EQ(rig->phase(), SceneMain::eStage::game);
  EXPECT_EQ(sounds.Clicks(), 1);
}

TEST_F(PanelPauseFlowTest, HomeLeavesTheStageForTheTitle) {
  pause->Show();
  flowtest::SoundCounter sounds;
  flowtest::Tap(btnHome);
  // Checked without running a frame: the change of phase happens during the tap.
  EXPECT_EQ(rig->phase(), SceneMain::eStage::title);
  EXPECT_TRUE(rig->shown(rig->title));
  EXPECT_EQ(sounds.Clicks(), 1);
}

}  // namespace
