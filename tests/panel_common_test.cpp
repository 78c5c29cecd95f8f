// The common header: the coin and gem counts with their attention tweens, the jackpot letters
// popping in once when collected, the pause button shown only during play, and the drop-down
// menu's open and close animation.
#include <gtest/gtest.h>

#include "panels_test_support.h"

namespace {

using paneltest::PanelsTest;

class PanelCommonTest : public PanelsTest {
 protected:
  bool Running(const kit::Tweener* tw) const { return tw->isActiveAndEnabled(); }
  int VisibleLetters() const {
    int bits = 0;
    for (size_t i = 0; i < letters.size(); ++i)
      if (letters[i]->activeSelf()) bits |= 1 << i;
    return bits;
  }
  int PoppingLetters() const {
    int bits = 0;
    for (size_t i = 0; i < letters.size(); ++i)
      if (Running(header->JackpotTween[i])) bits |= 1 << i;
    return bits;
  }
};

TEST_F(PanelCommonTest, ShowDisplaysTheWalletWithoutAttentionTweensAndHidesThePauseButton) {
  user().CashCount = 120;
  user().GemCount = 7;
  header->gameObject().SetActive(false);
  StartScene();
  EXPECT_TRUE(Shown(header));
  EXPECT_EQ(header->Coin->text(), "120");
  EXPECT_EQ(header->Gem->text(), "7");
  EXPECT_EQ(header->PrevCoinCount, 120);
  EXPECT_EQ(header->PrevGemCount, 7);
  EXPECT_FALSE(Running(header->CoinTween));
  EXPECT_FALSE(Running(header->GemTween));
  EXPECT_FALSE(pauseBtnObj->activeSelf());
  EXPECT_FALSE(header->bview);
  EXPECT_FLOAT_EQ(menu->transform.localScale.y, 0.0f);  // the menu starts closed
}

TEST_F(PanelCommonTest, JackpotLettersFollowTheFlagAndPopInOnlyWhenFirstCollected) {
  struct Case {
    const char* what;
    int before, after;
    int visible, popped;
  };
  const Case cases[] = {
      {"J and C collected", 0, 5, 5, 5},
      {"A added to J and C", 5, 7, 7, 2},
      {"jackpot paid: all vanish at once", 127, 0, 0, 0},
      {"the same letters again", 7, 7, 7, 0},
      {"the last letter", 63, 127, 127, 64},
      {"bits above T are ignored", 0, 128 | 1, 1, 1},
  };
  StartScene();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    user().JackpotFlag = c.before;
    header->UpdateInfo();
    Run(1.0f);  // every pop of the earlier refresh has finished
    ASSERT_EQ(PoppingLetters(), 0);
    user().JackpotFlag = c.after;
    header->UpdateInfo();
    EXPECT_EQ(VisibleLetters(), c.visible);
    EXPECT_EQ(PoppingLetters(), c.popped);
    for (size_t i = 0; i < letters.size(); ++i) {
      if (c.popped & (1 << i)) {
        EXPECT_FLOAT_EQ(letters[i]->transform.localScale.x, 0.0f) << "letter " << i;
      }
    }
  }
  // A pop-in runs to full size.
  Run(0.5f);
  EXPECT_FLOAT_EQ(letters[0]->transform.localScale.x, 1.0f);
}

TEST_F(PanelCommonTest, RefreshWithTheSameCountsPlaysNoAttentionTween) {
  user().CashCount = 50;
  user().GemCount = 3;
  StartScene();
  header->UpdateInfo();
  Frames(2);
  header->UpdateInfo();
  EXPECT_FALSE(Running(header->CoinTween));
  EXPECT_FALSE(Running(header->GemTween));
}

TEST_F(PanelCommonTest, EachChangedCountPlaysItsOwnTween) {
  StartScene();
  user().GemCount += 2;
  header->UpdateInfo();
  EXPECT_TRUE(Running(header->GemTween));
  EXPECT_FALSE(Running(header->CoinTween));
  EXPECT_EQ(header->Gem->text(), "2");
  EXPECT_EQ(header->PrevGemCount, 2);
  Run(0.5f);
  EXPECT_FALSE(Running(header->GemTween));  // it ends by itself
  user().CashCount = 1000;
  header->UpdateInfo();
  EXPECT_TRUE(Running(header->CoinTween));
  EXPECT_FALSE(Running(header->GemTween));
}

TEST_F(PanelCommonTest, CoinsChangingTwiceWithinOneTweenDoNotRestartIt) {
  StartScene();
  user().CashCount = 10;
  header->UpdateInfo();
  Frames(6);
  const float progressed = header->CoinTween->factor();
  ASSERT_GT(progressed, 0.0f);
  user().CashCount = 25;
  header->UpdateInfo();
  EXPECT_FLOAT_EQ(header->CoinTween->factor(), progressed);  // not back to the start
  EXPECT_EQ(header->Coin->text(), "25");
  EXPECT_EQ(header->PrevCoinCount, 25);
  Frames(1);
  EXPECT_GT(header->CoinTween->factor(), progressed);
}

TEST_F(PanelCommonTest, PauseButtonOpensThePauseOnlyWhileShown) {
  StartScene();
  // Title screen: the button is hidden and cannot be tapped; a stray call opens nothing.
  EXPECT_FALSE(Tap("header.pause"));
  header->OnBtnShowPause();
  EXPECT_FALSE(Shown(pause));
  EXPECT_FALSE(ProgramDefine::bGamePause);
  EXPECT_EQ(clicks->count, 1);

  header->ShowPauseBtn(true);  // play started
  ASSERT_TRUE(Tap("header.pause"));
  EXPECT_TRUE(Shown(pause));
  EXPECT_TRUE(ProgramDefine::bGamePause);
  EXPECT_EQ(clicks->count, 2);

  pause->Hide();
  header->ShowPauseBtn(false);  // on the way home
  EXPECT_FALSE(Tap("header.pause"));
  EXPECT_FALSE(Shown(pause));
}

TEST_F(PanelCommonTest, DropMenuOpensAndClosesWithItsAnimation) {
  StartScene();
  ASSERT_TRUE(Tap("header.menu"));
  EXPECT_TRUE(header->bview);
  EXPECT_EQ(clicks->count, 1);
  Run(0.1f);
  const float opening = menu->transform.localScale.y;
  EXPECT_GT(opening, 0.2f);
  EXPECT_LT(opening, 0.8f);
  Run(0.2f);
  EXPECT_FLOAT_EQ(menu->transform.localScale.y, 1.0f);

  ASSERT_TRUE(Tap("header.menu"));
  EXPECT_FALSE(header->bview);
  EXPECT_EQ(clicks->count, 2);
  // Closing runs from fully open down, rather than snapping shut.
  Frames(1);
  EXPECT_GT(menu->transform.localScale.y, 0.8f);
  Run(0.1f);
  EXPECT_LT(menu->transform.localScale.y, 0.8f);
  Run(0.2f);
  EXPECT_FLOAT_EQ(menu->transform.localScale.y, 0.0f);

  // Opening again grows from fully closed.
  ASSERT_TRUE(Tap("header.menu"));
  Frames(1);
  EXPECT_LT(menu->transform.localScale.y, 0.2f);
}

}  // namespace
