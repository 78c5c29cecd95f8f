// A panel that an interstitial card replaces is gone when the card closes: the game's time stands
// still under the card, and a shrink left running there would play afterwards over the stage that
// comes next (the fail card shrinking over the restarted stage). Through the real ad manager and
// the local ad service's interstitial card.
#include <gtest/gtest.h>

#include "ui/PanelFail.h"
#include "ui/PanelResult.h"
#include "wired_scene_support.h"

namespace {

enum class From { FailRetry, FailContinue, ResultNext };

struct Case {
  const char* what;
  From from;
  int stage;
  int gems;
  int paidBefore;  // paid retries or continues in a row on the stage before the tap
};

class InterstitialPanelsTest : public wiretest::WiredSceneTest, public ::testing::WithParamInterface<Case> {
 protected:
  eng::GameObject& PanelObject(From f) const {
    if (f == From::ResultNext) return game_->refs.ResultPanel->gameObject();
    return game_->refs.FailPanel->gameObject();
  }
};

TEST_P(InterstitialPanelsTest, ThePanelTheCardReplacedIsGoneWhenTheCardCloses) {
  const Case& c = GetParam();
  Open(c.stage, 20);
  ASSERT_TRUE(Tap("title.play"));
  Frame();
  const char* button = "result.next";
  if (c.from == From::ResultNext) {
    ClearStage();
    Run(3);
  } else {
    EnemyHit();
    Run(1.6);  // the fail panel opens after a second and grows in
    PanelFail& fail = *game_->refs.FailPanel;
    (c.from == From::FailRetry ? fail.ReTryContinueCount : fail.ContinueCount) = c.paidBefore;
    button = c.from == From::FailRetry ? "fail.retry" : "fail.continue";
  }
  user().GemCount = c.gems;
  eng::GameObject& panel = PanelObject(c.from);
  ASSERT_TRUE(panel.activeSelf());

  ASSERT_TRUE(Tap(button)) << button;
  int waited = 0;
  for (; waited < 120 && ads().showing() != LocalAdService::Card::Interstitial; ++waited) Frame();
  ASSERT_EQ(ads().showing(), LocalAdService::Card::Interstitial) << "the card came up";
  for (int i = 0; i < 600 && !ads().CanClose(); ++i) Frame();
  ads().Close();
  ASSERT_EQ(ads().showing(), LocalAdService::Card::None);
  EXPECT_EQ(phase(), SceneMain::eStage::game);
  // Not one frame of the old card over the new stage.
  for (int i = 0; i < 40; ++i) {
    Frame();
    ASSERT_FALSE(panel.activeSelf()) << "frame " << i << " after the card closed";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cards, InterstitialPanelsTest,
    ::testing::Values(Case{"SecondPaidRetry", From::FailRetry, 0, 4, 1},
                      Case{"RetryWithoutGems", From::FailRetry, 0, 0, 0},
                      Case{"ContinueShortOfGems", From::FailContinue, 0, 2, 0},
                      Case{"NextStageWithoutGems", From::ResultNext, 0, 0, 0},
                      // Paid with a gem; the stage after it is due an interstitial (from index 6).
                      Case{"NextStageAtTheCadence", From::ResultNext, 5, 3, 0}),
    [](const ::testing::TestParamInfo<Case>& p) { return std::string(p.param.what); });

}  // namespace
