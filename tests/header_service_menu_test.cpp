// The header's drop-down menu with the game service's leaderboard and achievements: its entries
// can be tapped only while it is open; each one closes the menu and opens the service's screen
// (once the player is signed in), over the title or over play, with game time standing still until
// the screen is closed.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/Settings.h"
#include "ui/PanelCommon.h"
#include "wired_scene_support.h"

namespace {

class HeaderServiceMenuTest : public wiretest::WiredSceneTest {
 protected:
  HeaderServiceMenuTest() { eng::Settings::Set("ads.local_mode", "skip"); }
  bool CanTap(const std::string& name) const {
    const std::vector<std::string> t = Tappable();
    return std::find(t.begin(), t.end(), name) != t.end();
  }
};

TEST_F(HeaderServiceMenuTest, TheEntriesAreThereOnlyWhileTheMenuIsOpen) {
  Open();
  EXPECT_TRUE(CanTap("header.menu"));
  EXPECT_FALSE(CanTap("header.ranking"));
  EXPECT_FALSE(CanTap("header.achieve"));
  ASSERT_TRUE(Tap("header.menu"));
  Run(0.3);
  EXPECT_TRUE(game_->refs.CommonPanel->bview);
  EXPECT_TRUE(CanTap("header.ranking"));
  EXPECT_TRUE(CanTap("header.achieve"));
  ASSERT_TRUE(Tap("header.menu"));
  Run(0.3);
  EXPECT_FALSE(game_->refs.CommonPanel->bview);
  EXPECT_FALSE(CanTap("header.ranking"));
  EXPECT_FALSE(CanTap("header.achieve"));
}

TEST_F(HeaderServiceMenuTest, EachEntryClosesTheMenuAndOpensItsScreen) {
  struct Case {
    const char* entry;
    LocalGameService::Screen screen;
    bool duringPlay;
  } cases[] = {
      {"header.ranking", LocalGameService::Screen::Leaderboard, false},
      {"header.achieve", LocalGameService::Screen::Achievements, false},
      {"header.ranking", LocalGameService::Screen::Leaderboard, true},
      {"header.achieve", LocalGameService::Screen::Achievements, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.entry) + (c.duringPlay ? " during play" : " on the title"));
    Open(0, /*gems=*/5);
    Run(1);  // signed in
    if (c.duringPlay) {
      ASSERT_TRUE(Tap("title.play"));
      Frame();
    }
    ASSERT_TRUE(Tap("header.menu"));
    Run(0.3);
    ASSERT_TRUE(Tap(c.entry));
    EXPECT_FALSE(game_->refs.CommonPanel->bview);
    EXPECT_EQ(games().showing(), c.screen);
    // The game stands still under the screen.
    const double gameTime = eng::Time::time;
    Run(2);
    EXPECT_EQ(eng::Time::time, gameTime);
    EXPECT_FALSE(CanTap("header.ranking")) << "the menu has closed";
    ASSERT_TRUE(Tap("gs.close"));
    Frame();
    EXPECT_EQ(games().showing(), LocalGameService::Screen::None);
    EXPECT_EQ(eng::Time::timeScale, 1.0f);
    Run(0.5);
    EXPECT_GT(eng::Time::time, gameTime);
    EXPECT_EQ(phase(), c.duringPlay ? SceneMain::eStage::game : SceneMain::eStage::title);
  }
}

TEST_F(HeaderServiceMenuTest, BeforeTheSignInHasAnsweredTheScreenWaitsForTheNextTap) {
  Open();
  // The scene's start asked for the sign-in; its answer takes half a second.
  ASSERT_TRUE(Tap("header.menu"));
  Run(0.25);
  ASSERT_FALSE(games().IsAuthenticated());
  ASSERT_TRUE(Tap("header.achieve"));
  Run(1);
  EXPECT_EQ(games().showing(), LocalGameService::Screen::None);
  EXPECT_TRUE(games().IsAuthenticated());
  ASSERT_TRUE(Tap("header.menu"));
  Run(0.3);
  ASSERT_TRUE(Tap("header.achieve"));
  EXPECT_EQ(games().showing(), LocalGameService::Screen::Achievements);
}

}  // namespace
