#pragma once
// Runs of the game for tests: the scenario runner on the shipped stages with frames a given step
// apart, and the window's own loop over its scene on SDL's offscreen driver.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "scene/Startup.h"
#include "core/UserInfo.h"
#include "engine/Draw.h"
#include "harness/DemoPilot.h"
#include "scene/PlayDigest.h"
#include "harness/ScenarioRunner.h"
#include "harness/ScenarioScript.h"

#ifdef RINGSIP_HAVE_SDL
#include "platform/sdl/SdlPlatform.h"
#endif

namespace windowrun {

// A run of the scenario runner on the shipped stages with frames `1 / rate` apart.
struct ScriptRun {
  std::ostringstream out;
  std::unique_ptr<ringsip::ScenarioRunner> runner;
  bool ok = false;

  explicit ScriptRun(double rate) {
    ringsip::ScenarioOptions o;
    o.launch.assets = RINGSIP_SOURCE_ASSETS;
    o.scene.field.soundSampleRate = 8000;
    o.step = static_cast<float>(1.0 / rate);
    runner = std::make_unique<ringsip::ScenarioRunner>(out, o);
    std::string error;
    ok = runner->Start(&error);
    EXPECT_TRUE(ok) << error;
  }
  int Script(const std::string& text) {
    std::vector<ringsip::ScenarioCommand> commands;
    ringsip::ScenarioParseError perr;
    EXPECT_TRUE(ringsip::ParseScenario(text, commands, perr)) << perr.reason;
    return runner->Run(commands);
  }
  std::string Play() const { return ringsip::DescribePlay(runner->game().field); }
  int Stage() const { return UserInfo::Manager ? UserInfo::Manager->NowStage : -1; }
};

#ifdef RINGSIP_HAVE_SDL

// The window's loop on the offscreen driver at `rate` frames a second (its clock moves one display
// interval a frame), over the runner's scene, as the program's window runs it: the demo's pilot and
// the scene's frame once per logic step. `onStep` sees each step before it runs, with its number.
struct WindowRun {
  std::unique_ptr<ringsip::sdl::SdlPlatform> platform;
  int steps = 0;

  explicit WindowRun(double rate, int width = 180, int height = 320) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    ringsip::sdl::SdlOptions o;
    o.headlessVideo = true;
    o.audio = false;
    o.renderer = ringsip::sdl::RendererChoice::Software;
    o.windowW = width;
    o.windowH = height;
    o.displayRate = rate;
    platform = std::make_unique<ringsip::sdl::SdlPlatform>(o);
    if (!platform->Init()) platform.reset();
  }
  template <class OnStep>
  void Loop(ringsip::ScenarioRunner& runner, int stepCount, bool demo, OnStep onStep) {
    ringsip::DemoPilot pilot(runner.game());
    eng::Scene& scene = runner.scene();
    platform->RunLoop(
        [&](float dt) {
          onStep(steps);
          if (auto clock = ringsip::ManualClockInUse()) clock->Advance(dt);
          if (demo) pilot.Step(dt, true);
          scene.Frame(dt);
          return ++steps < stepCount;
        },
        [&](eng::DrawList& list) { eng::CollectDrawList(scene, list); });
    pilot.Release();
  }
};

#endif

}  // namespace windowrun
