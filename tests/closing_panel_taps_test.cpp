// A panel on its way out takes no more taps: a second tap on the result's or the fail panel's
// buttons while the panel shrinks away (a double click) neither pays a second ticket nor moves on
// a second time.
#include <gtest/gtest.h>

#include "ui/PanelFail.h"
#include "wired_scene_support.h"

namespace {

struct Case {
  const char* what;
  const char* button;
  bool fromFail;  // the fail panel (else the result)
  int gemsPaid;
  int stage;  // the stage index after the tap
  SceneMain::eStage phase;
};

class ClosingPanelTapsTest : public wiretest::WiredSceneTest, public ::testing::WithParamInterface<Case> {};

TEST_P(ClosingPanelTapsTest, ASecondTapWhileThePanelShrinksDoesNothing) {
  const Case& c = GetParam();
  Open(0, 20);
  ASSERT_TRUE(Tap("title.play"));
  Frame();
  if (c.fromFail) {
    EnemyHit();
    Run(1.6);  // the fail panel opens after a second and grows in
  } else {
    ClearStage();
    Run(3);
  }
  const int gems = user().GemCount;
  ASSERT_TRUE(Tap(c.button));
  Run(0.1);
  EXPECT_FALSE(Tap(c.button)) << "the panel is on its way out";
  Run(1);
  EXPECT_EQ(user().GemCount, gems - c.gemsPaid);
  EXPECT_EQ(user().NowStage, c.stage);
  EXPECT_EQ(phase(), c.phase);
}

INSTANTIATE_TEST_SUITE_P(
    Buttons, ClosingPanelTapsTest,
    ::testing::Values(Case{"Next", "result.next", false, 1, 1, SceneMain::eStage::game},
                      Case{"HomeFromTheResult", "result.home", false, 0, 1, SceneMain::eStage::title},
                      Case{"Continue", "fail.continue", true, 3, 0, SceneMain::eStage::game},
                      Case{"Retry", "fail.retry", true, 1, 0, SceneMain::eStage::game}),
    [](const ::testing::TestParamInfo<Case>& p) { return std::string(p.param.what); });

}  // namespace
