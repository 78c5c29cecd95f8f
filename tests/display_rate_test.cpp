// Play does not depend on the display's rate: the same input gives the same play, frame line for
// line and to the last bit of the play digest, whether frames come 30, 60, 144 or 240 times a
// second, and the demo clears the first stages at each. Both through the scenario runner (its
// `step` is the frame step; the logic runs 1/60 s steps under it) and through the window's own
// loop on the offscreen driver at those display rates, where SDL key events also show that a press
// arriving between logic steps is not lost and a tap shorter than a frame holds the line for one
// step.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "scene/MainScene.h"
#include "scene/Startup.h"
#include "core/UserInfo.h"
#include "core_test_support.h"
#include "engine/FrameLoop.h"
#include "engine/Time.h"
#include "harness/DemoPilot.h"
#include "scene/PlayDigest.h"
#include "harness/ScenarioRunner.h"
#include "harness/ScenarioScript.h"
#include "stage/Player.h"
#include "tests/window_run.h"

#ifdef RINGSIP_HAVE_SDL
#include "platform/sdl/SdlPlatform.h"
#endif

namespace {

using windowrun::ScriptRun;
#ifdef RINGSIP_HAVE_SDL
using windowrun::WindowRun;
#endif

constexpr double kRates[] = {30, 60, 144, 240};

// Presses, releases, a quick tap, the back key and the auto-player, all on whole frames of 1/30 s.
const char* kScript = R"(wait 0.5
tap title.play
wait 1.2
press
wait 0.4
release
wait 0.3
press
wait 0.1
release
wait 0.2
press
wait 0.9
release
wait 0.5
autoplay 6
back
wait 0.5
dump
)";

class DisplayRateTest : public ::testing::Test {
 protected:
  coretest::FoundationEnv env_;
};

TEST_F(DisplayRateTest, TheSameScriptPlaysTheSameAtEveryFrameRate) {
  std::string lines60, play60;
  {
    ScriptRun r(60);
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(r.Script(kScript), ringsip::kScenarioOk) << r.out.str();
    lines60 = r.out.str();
    play60 = r.Play();
  }
  for (double rate : kRates) {
    SCOPED_TRACE(rate);
    ScriptRun r(rate);
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(r.Script(kScript), ringsip::kScenarioOk) << r.out.str();
    EXPECT_EQ(ringsip::FirstDifference(play60, r.Play()), "");
    EXPECT_EQ(r.out.str(), lines60);
  }
}

TEST_F(DisplayRateTest, TheDemoClearsTheFirstStagesAtEveryFrameRate) {
  for (double rate : kRates) {
    SCOPED_TRACE(rate);
    ScriptRun r(rate);
    ASSERT_TRUE(r.ok);
    r.runner->RunDemo(30);
    EXPECT_GE(r.Stage(), 2) << "two stages cleared in 30 s of demo";
    EXPECT_NE(r.out.str().find("\"name\":\"NotifyStageClear\""), std::string::npos);
  }
}

#ifdef RINGSIP_HAVE_SDL

TEST_F(DisplayRateTest, TheWindowLoopPlaysTheDemoTheSameAtEveryDisplayRate) {
  std::string play60;
  for (double rate : {60.0, 30.0, 144.0, 240.0}) {
    SCOPED_TRACE(rate);
    ScriptRun r(60);
    ASSERT_TRUE(r.ok);
    WindowRun w(rate);
    if (!w.platform) GTEST_SKIP() << "SDL cannot start even with the offscreen video driver";
    w.Loop(*r.runner, 12 * 60, true, [](int) {});
    const ringsip::sdl::LoopStats& s = w.platform->loopStats();
    EXPECT_EQ(s.steps, 12 * 60);
    // One drawing per displayed frame: 12 s of them at this rate (the logic runs up to a step and
    // a half ahead of the frame it is drawn for).
    EXPECT_NEAR(static_cast<double>(s.frames), 12 * rate, 2 * rate / 60 + 1);
    EXPECT_GE(r.Stage(), 1) << "the first stage cleared";
    if (play60.empty())
      play60 = r.Play();
    else
      EXPECT_EQ(ringsip::FirstDifference(play60, r.Play()), "");
  }
}

TEST_F(DisplayRateTest, AKeyTapBetweenLogicStepsHoldsTheLineForOneStep) {
  for (double rate : {30.0, 60.0, 240.0}) {
    SCOPED_TRACE(rate);
    ScriptRun r(60);
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(r.Script("wait 0.5\ntap title.play\nwait 1\n"), ringsip::kScenarioOk) << r.out.str();
    WindowRun w(rate);
    if (!w.platform) GTEST_SKIP() << "SDL cannot start even with the offscreen video driver";
    const Player& player = *r.runner->game().field.player;
    std::vector<int> pressedSteps;
    float length = 0;
    w.Loop(*r.runner, 40, false, [&](int step) {
      if (player.BtnPressed) pressedSteps.push_back(step - 1);
      length = std::max(length, player.LineLength);
      if (step != 10) return;
      // Space goes down and up within one frame, after this step.
      for (Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
        SDL_Event e{};
        e.type = type;
        e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.sym = SDLK_SPACE;
        SDL_PushEvent(&e);
      }
    });
    // Read in one step (the first that runs after the events came), held for that step only, and
    // that step already grew the line.
    ASSERT_EQ(pressedSteps.size(), 1u);
    EXPECT_GT(pressedSteps[0], 10);
    EXPECT_LE(pressedSteps[0], 10 + 60 / static_cast<int>(std::min(rate, 60.0)) + 1);
    EXPECT_FLOAT_EQ(length, player.LineSpeed * eng::LogicClock::kStep);
  }
}

#endif

}  // namespace
