// The pause key (P, and the window losing its focus or being minimised): during play with nothing
// else up it opens the pause panel as the header's pause button does; on the title, after a
// failure or a clear, and under a panel, the exit question or an ad card it does nothing, and
// whatever is up stays as it was.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "ui/PanelPause.h"
#include "ui/UIExitGame.h"
#include "ui/UIStore.h"
#include "wired_scene_support.h"

namespace {

class PauseKeyTest : public wiretest::WiredSceneTest {
 protected:
  // The key goes down in one frame and up in the next, as the window delivers it.
  void Press(eng::KeyCode key) {
    for (bool down : {true, false}) {
      eng::Input::BeginFrame();
      if (down)
        eng::Input::KeyDown(key);
      else
        eng::Input::KeyUp(key);
      services_.clock->Advance(wiretest::kStep);
      scene_->Frame(wiretest::kStep);
    }
  }
  void PressPause() { Press(eng::KeyCode::Pause); }
  void Play() {
    ASSERT_TRUE(Tap("title.play"));
    Run(1);
    ASSERT_EQ(phase(), SceneMain::eStage::game);
  }
  bool Paused() const { return game_->refs.PausePanel->gameObject().activeSelf(); }
};

TEST_F(PauseKeyTest, OpensThePausePanelOnlyDuringPlayWithNothingElseUp) {
  struct Case {
    const char* what;
    int gems;
    std::function<void()> reach;
    bool pauses;
    std::function<bool()> stillUp;  // what was up before the key, still up after it
  };
  const Case cases[] = {
      {"on the title", 5, [] {}, false,
       [this] { return phase() == SceneMain::eStage::title; }},
      {"during play", 5, [this] { Play(); }, true, nullptr},
      {"under the store opened from the header", 5,
       [this] {
         Play();
         ASSERT_TRUE(Tap("header.store"));
         Run(0.5);
       },
       false, [this] { return game_->refs.StorePanel->gameObject().activeSelf(); }},
      {"with the exit question open", 5,
       [this] {
         Play();
         Press(eng::KeyCode::Back);
         Run(0.5);
       },
       false, [this] { return game_->refs.ExitPanel->IsOpen(); }},
      {"under the fail panel", 5,
       [this] {
         Play();
         EnemyHit();
         Run(1.6);
       },
       false, [this] { return phase() == SceneMain::eStage::fail; }},
      {"over a result", 5,
       [this] {
         Play();
         ClearStage();
         Run(3);
       },
       false, [this] { return phase() == SceneMain::eStage::clear; }},
      {"under an interstitial card (no gems for the ticket)", 0,
       [this] {
         Run(1);  // the ad service is ready
         ASSERT_TRUE(Tap("title.play"));
         for (int i = 0; i < 120 && ads().showing() != LocalAdService::Card::Interstitial; ++i) Frame();
         ASSERT_EQ(ads().showing(), LocalAdService::Card::Interstitial);
       },
       false, [this] { return ads().showing() == LocalAdService::Card::Interstitial; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Open(0, c.gems);
    c.reach();
    if (HasFatalFailure()) return;
    const bool pausedBefore = ProgramDefine::bGamePause;
    PressPause();
    EXPECT_EQ(Paused(), c.pauses);
    if (c.pauses) {
      EXPECT_TRUE(ProgramDefine::bGamePause);
    } else {
      EXPECT_EQ(ProgramDefine::bGamePause, pausedBefore) << "the pause flag is left as it was";
    }
    if (c.stillUp) {
      EXPECT_TRUE(c.stillUp());
    }
  }
}

TEST_F(PauseKeyTest, AgainWhilePausedKeepsThePauseAndTheBackKeyResumes) {
  Open(0, 5);
  Play();
  PressPause();
  ASSERT_TRUE(Paused());
  PressPause();
  EXPECT_TRUE(Paused()) << "the key pauses, it never resumes";
  Press(eng::KeyCode::Back);
  EXPECT_FALSE(Paused());
  EXPECT_FALSE(ProgramDefine::bGamePause);
  EXPECT_EQ(phase(), SceneMain::eStage::game);
  // And once play goes on, the key pauses it again.
  PressPause();
  EXPECT_TRUE(Paused());
}

}  // namespace
