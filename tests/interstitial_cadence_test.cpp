// The interstitial between plays, as the main scene controller asks for it when a stage starts
// from the title or by next stage: not before the due stage ("ADStage", 6 on a first run), then at
// most one every five stages, never over a timed stage, and never within the ad manager's
// three-minute cool-down; an accepted one moves the due stage on and saves it, and a new run of
// the program goes on from the saved value. Through the real ad manager and the local ad service.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/Prefs.h"
#include "wired_scene_support.h"

namespace {

constexpr int kTimed = 7;

class InterstitialCadenceTest : public wiretest::WiredSceneTest {
 protected:
  InterstitialCadenceTest() {
    std::vector<std::string> lines(14, wiretest::kPlainStage);
    lines[kTimed] = wiretest::kTimedStage;
    Stages(lines);
  }
  // Whether an interstitial card comes up within the next two seconds (the placement is ready 1.5 s
  // after start-up).
  bool InterstitialShows() {
    for (int i = 0; i < 120; ++i) {
      if (ads().showing() == LocalAdService::Card::Interstitial) return true;
      Frame();
    }
    return false;
  }
  // Keeps the ad manager's cool-down closed for another minute.
  static void CoolDownRunning() { AdsMgr::Manager->NotADTime = AdsMgr::LocalNowMs() + 60 * 1000; }
};

TEST_F(InterstitialCadenceTest, AStartFromTheTitleShowsOneOnlyWhenDue) {
  struct Case {
    const char* what;
    int stage;
    int due;  // NextADStage when play is pressed
    bool coolDown;
    bool shown;
    int dueAfter;
    std::optional<int> savedAfter;  // "ADStage" after the start
  } cases[] = {
      {"before the due stage", 5, 6, false, false, 6, {}},
      {"at the due stage", 6, 6, false, true, 11, 11},
      {"past the due stage", 9, 6, false, true, 14, 14},
      {"due within the cool-down", 6, 6, true, false, 6, {}},
      {"a timed stage, even when due", kTimed, 6, false, false, 6, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    eng::Prefs::DeleteKey(SceneMain::ADStageKey);
    Open(c.stage, /*gems=*/5);  // the ticket is paid in gems: only the cadence asks for an ad
    main().NextADStage = c.due;
    if (c.coolDown) CoolDownRunning();
    const int64_t coolDownBefore = AdsMgr::Manager->NotADTime;
    ASSERT_TRUE(Tap("title.play"));
    EXPECT_EQ(user().GemCount, 4);
    EXPECT_EQ(phase(), SceneMain::eStage::game);
    EXPECT_EQ(InterstitialShows(), c.shown);
    EXPECT_EQ(main().NextADStage, c.dueAfter);
    EXPECT_EQ(eng::Prefs::GetInt(SceneMain::ADStageKey, -1), c.savedAfter.value_or(-1));
    // Only an accepted request restarts the cool-down.
    EXPECT_EQ(AdsMgr::Manager->NotADTime != coolDownBefore, c.shown);
    // The stage goes on under the card: it was started before the ad came up.
    EXPECT_EQ(game_->field.player->Status(), Player::eStatus::play);
  }
}

TEST_F(InterstitialCadenceTest, TheNextStageAsksTooAndThenWaitsFiveStages) {
  eng::Prefs::DeleteKey(SceneMain::ADStageKey);
  Open(5, /*gems=*/20);
  user().AvatarChangeCount = 1;  // the avatar suggestion has been seen: it would cover the result
  ASSERT_TRUE(Tap("title.play"));
  EXPECT_FALSE(InterstitialShows()) << "stage index 5 is before the due stage";
  ClearStage();
  Run(3);
  ASSERT_TRUE(Tap("result.next"));
  EXPECT_EQ(user().NowStage, 6);
  EXPECT_TRUE(InterstitialShows());
  EXPECT_EQ(eng::Prefs::GetInt(SceneMain::ADStageKey, -1), 11);
  Run(3.2);  // until its close button works
  ASSERT_TRUE(Tap("ad.close"));
  Frame();
  EXPECT_EQ(ads().showing(), LocalAdService::Card::None);
  // Stage 7 is timed; 8 to 10 are not due yet, and by 11 the cool-down has long passed.
  for (int next = 7; next <= 11; ++next) {
    SCOPED_TRACE(next);
    ClearStage();
    Run(3);
    if (next == 11) services_.clock->Advance(3 * 60);
    ASSERT_TRUE(Tap("result.next"));
    EXPECT_EQ(user().NowStage, next);
    EXPECT_EQ(InterstitialShows(), next == 11);
  }
  EXPECT_EQ(eng::Prefs::GetInt(SceneMain::ADStageKey, -1), 16);
}

TEST_F(InterstitialCadenceTest, TheSavedDueStageOutlivesTheProgram) {
  // First run: stage 5 cleared, home over stage 6, which is due when play is pressed.
  eng::Prefs::DeleteKey(SceneMain::ADStageKey);
  Open(5, /*gems=*/5);
  ASSERT_TRUE(Tap("title.play"));
  EXPECT_FALSE(InterstitialShows());
  ClearStage();
  Run(3);
  ASSERT_TRUE(Tap("result.home"));
  Run(0.6);
  ASSERT_EQ(user().NowStage, 6);
  ASSERT_TRUE(Tap("title.play"));
  ASSERT_TRUE(InterstitialShows());
  ASSERT_EQ(eng::Prefs::GetInt(SceneMain::ADStageKey, -1), 11);

  // A new run at stage 8: the cool-down went with the old run, but stage 8 is not due.
  Open(8, /*gems=*/5);
  EXPECT_EQ(main().NextADStage, 11);
  ASSERT_TRUE(Tap("title.play"));
  EXPECT_FALSE(InterstitialShows());

  // A new run past the due stage moves it on a full cadence without saving it, and shows none.
  Open(12, /*gems=*/5);
  EXPECT_EQ(main().NextADStage, 17);
  EXPECT_EQ(eng::Prefs::GetInt(SceneMain::ADStageKey, -1), 11);
  ASSERT_TRUE(Tap("title.play"));
  EXPECT_FALSE(InterstitialShows());
}

}  // namespace
