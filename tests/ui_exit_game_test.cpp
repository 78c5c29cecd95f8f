// The exit confirmation: it pauses play while open, grows in and shrinks out, quits the program
// through the device, and is opened and closed by the back key only when the key reaches the
// bottom of the stack; any other open panel takes the key first.
#include <gtest/gtest.h>

#include <functional>

#include "panels_test_support.h"

namespace {

using paneltest::PanelsTest;

class UIExitGameTest : public PanelsTest {};

TEST_F(UIExitGameTest, ShowPausesAndGrowsHidePausesNoMoreAndShrinks) {
  StartScene();
  exit->Show(true);
  EXPECT_TRUE(exit->IsOpen());
  EXPECT_TRUE(ProgramDefine::bGamePause);
  EXPECT_EQ(exitTween->Operation, GrowShrinkTween::eOperationState::grow);
  EXPECT_EQ(Top(), &base->gameObject());  // never on the back-key stack
  Run(0.5f);
  EXPECT_FLOAT_EQ(exit->transform().localScale.x, 1.0f);

  exit->Hide(true);
  EXPECT_FALSE(ProgramDefine::bGamePause);
  EXPECT_TRUE(exit->IsOpen());  // still shrinking
  Run(0.5f);
  EXPECT_FALSE(exit->IsOpen());
  EXPECT_EQ(clicks->count, 0);
}

TEST_F(UIExitGameTest, CancelKeepsTheProgramRunningOkQuitsIt) {
  StartScene();
  exit->Show(true);
  Run(0.5f);
  ASSERT_TRUE(Tap("exit.cancel"));
  EXPECT_EQ(clicks->count, 1);
  EXPECT_FALSE(ProgramDefine::bGamePause);
  Run(0.5f);
  EXPECT_FALSE(exit->IsOpen());
  EXPECT_EQ(env.device->quitRequests, 0);

  exit->Show(true);
  Run(0.5f);
  ASSERT_TRUE(Tap("exit.ok"));
  EXPECT_EQ(clicks->count, 2);
  EXPECT_EQ(env.device->quitRequests, 1);
}

TEST_F(UIExitGameTest, BackKeyAtTheBottomOpensTheExitPanelAndAgainClosesIt) {
  StartScene();
  BackKey();
  EXPECT_TRUE(exit->IsOpen());
  EXPECT_TRUE(ProgramDefine::bGamePause);
  EXPECT_EQ(clicks->count, 1);
  Run(0.5f);

  BackKey();
  EXPECT_FALSE(ProgramDefine::bGamePause);
  EXPECT_EQ(clicks->count, 2);
  Run(0.5f);
  EXPECT_FALSE(exit->IsOpen());

  // Pressed again while it is still growing: it closes.
  BackKey();
  Run(0.1f);
  BackKey();
  EXPECT_FALSE(ProgramDefine::bGamePause);
  Run(0.5f);
  EXPECT_FALSE(exit->IsOpen());
}

TEST_F(UIExitGameTest, HoldingTheBackKeyTogglesOncePerPress) {
  StartScene();
  eng::Input::BeginFrame();
  eng::Input::KeyDown(eng::KeyCode::Back);
  for (int i = 0; i < 30; ++i) {
    scene.Frame(paneltest::kStep);
    eng::Input::BeginFrame();
  }
  eng::Input::KeyUp(eng::KeyCode::Back);
  scene.Frame(paneltest::kStep);
  EXPECT_TRUE(exit->IsOpen());
  EXPECT_EQ(base->escCount, 1);
}

TEST_F(UIExitGameTest, BackKeyDoesNothingWhileInputIsBlocked) {
  StartScene();
  ProgramDefine::InputEnable = false;  // a panel animating in
  BackKey();
  EXPECT_FALSE(exit->IsOpen());
  EXPECT_FALSE(ProgramDefine::bGamePause);
  EXPECT_EQ(clicks->count, 0);
}

TEST_F(UIExitGameTest, AnotherOpenPanelTakesTheBackKeyFirst) {
  struct Case {
    const char* what;
    std::function<void()> open;
    std::function<bool()> gone;  // closed, or on its way out
  };
  const Case cases[] = {
      {"options", [this] { option->Show(true); },
       [this] { return optionTween->Operation == GrowShrinkTween::eOperationState::shrink; }},
      {"pause", [this] { pause->Show(); }, [this] { return !Shown(pause); }},
  };
  StartScene();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.open();
    Run(0.5f);
    BackKey();
    EXPECT_TRUE(c.gone());
    EXPECT_FALSE(exit->IsOpen());
    EXPECT_FALSE(ProgramDefine::bGamePause);
    EXPECT_EQ(base->escCount, 0);
    Run(0.5f);

    // Now the key reaches the bottom: the exit panel opens; once more closes it.
    BackKey();
    EXPECT_TRUE(exit->IsOpen());
    EXPECT_EQ(base->escCount, 1);
    Run(0.5f);
    BackKey();
    Run(0.5f);
    EXPECT_FALSE(exit->IsOpen());
    base->escCount = 0;
  }
}

}  // namespace
