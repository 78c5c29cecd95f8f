// The software renderer draws a frame of the game only where something changed since the frame
// before (bands left as they are, parts of bands, a ring's swept caps, the kept backdrop and the
// cover over a panel): here the demo plays through the window's own loop on the offscreen driver
// at the game's usual window size, with its stages, result screens and panels, and every frame
// is drawn a second time from scratch and compared with the picture shown, to the bit.
#include <gtest/gtest.h>

#include "core_test_support.h"
#include "tests/window_run.h"

namespace {

class SoftFramesTest : public ::testing::Test {
 protected:
  coretest::FoundationEnv env_;
};

#ifdef RINGSIP_HAVE_SDL
TEST_F(SoftFramesTest, EveryFrameOfTheDemoIsThePictureDrawnFromScratch) {
  windowrun::ScriptRun r(60);
  ASSERT_TRUE(r.ok);
  windowrun::WindowRun w(60, 450, 800);
  if (!w.platform) GTEST_SKIP() << "SDL cannot start even with the offscreen video driver";
  ringsip::sdl::SdlRenderer& renderer = w.platform->renderer();
  if (!renderer.softwarePath()) GTEST_SKIP() << "the offscreen driver gave no software renderer";
  renderer.CheckSoftwareFrames(true);
  w.Loop(*r.runner, 20 * 60, true, [](int) {});
  const ringsip::sdl::SdlRenderer::Stats& s = renderer.stats();
  // Nearly every frame is checked (the first, and a frame drawn in turns, are not).
  EXPECT_GE(s.framesChecked, 20 * 60 - 30);
  EXPECT_EQ(s.framesOff, 0) << "of " << s.framesChecked << " frames";
  EXPECT_GE(r.Stage(), 2) << "the demo went through stages and their result screens";
}
#endif

}  // namespace
