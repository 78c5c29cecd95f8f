// The desktop device back end: language names, vibration as a camera shake, screen saver, links,
// and its installation in eng::Device for the platform's lifetime.
#ifdef RINGSIP_HAVE_SDL
#include <algorithm>

#include "engine/Device.h"
#include "engine/Draw.h"
#include "engine/Log.h"
#include "kit/Label.h"
#include "platform/sdl/SdlDevice.h"
#include "sdl_test_support.h"

using ringsip::sdl::LanguageNameOf;
using ringsip::sdl::SdlDevice;

// Only the language part counts: a region after "_" or "-", an encoding after "." and the letter
// case make no difference, so "en_US.UTF-8" is read as "en". An unlisted code, an empty one and
// the plain "C" locale give "Unknown" and not a default language.
TEST(SdlDeviceLanguage, LocaleCodesMapToLanguageNames) {
  struct Case {
    const char* code;
    const char* name;
  } cases[] = {
      {"ko", "Korean"},     {"ko_KR", "Korean"},   {"ja-JP", "Japanese"}, {"zh", "Chinese"},
      {"zh_TW", "Chinese"}, {"zh-Hant", "Chinese"}, {"es_MX", "Spanish"}, {"fr", "French"},
      {"en_US.UTF-8", "English"}, {"de", "German"}, {"RU", "Russian"},    {"tr", "Turkish"},
      {"id", "Indonesian"}, {"pt_BR", "Portuguese"}, {"xx", "Unknown"},   {"", "Unknown"},
      {"C", "Unknown"},
  };
  for (const Case& c : cases) EXPECT_EQ(LanguageNameOf(c.code), c.name) << c.code;
}

TEST(SdlDeviceShake, VibrationShakesTheMainCameraBrieflyThenStops) {
  eng::Scene scene;
  // The device is not handed this camera; it has to find it in the running scene by itself.
  auto* cam = scene.CreateObject("Main Camera")->AddComponent<eng::Camera>();
  SdlDevice device;
  EXPECT_FALSE(device.shaking());
  device.Vibrate();
  EXPECT_TRUE(device.shaking());
  float biggest = 0;
  int moved = 0;
  // Sixty steps of 1/60 make one second, long enough for the shake to run out inside the loop.
  for (int i = 0; i < 60; ++i) {
    device.Update(1.0f / 60);
    biggest = std::max(biggest, cam->shake.Length());
    // Counts the frames with an offset of more than half a pixel, so a single jolt would not pass
    // as a shake.
    moved += cam->shake.Length() > 0.5f;
  }
  EXPECT_GT(moved, 5);
  EXPECT_LE(biggest, SdlDevice::kShakePixels);
  EXPECT_GT(biggest, 2);
  EXPECT_FALSE(device.shaking());
  // An exact comparison, since any remainder would leave the view shifted for good.
  EXPECT_EQ(cam->shake, eng::Vec2{}) << "the view comes back to rest";
  // The shake fades: late offsets stay below early ones.
  EXPECT_LT(SdlDevice::ShakeAt(0.25f).Length(), SdlDevice::ShakeAt(0.02f).Length());
  EXPECT_EQ(SdlDevice::ShakeAt(SdlDevice::kShakeSeconds), eng::Vec2{});
}

TEST(SdlDeviceLinks, WebAndStoreLinksGoToTheSystemsOpenerAndNothingThatCouldRunSomething) {
  struct Case {
    const char* url;
    bool open;
  } cases[] = {
      {"https://example.invalid/app", true},
      {"HTTP://example.invalid/", true},
      {"market://details?id=com.quenmar.brisolet", true},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"", false},
      {"http:", false},
      {"https://", false},
      {"market:details", false},
      {"ftp://example.invalid/x", false},
      {"-https://example.invalid/", false},
      {" https://example.invalid/", false},
      {"https://example.invalid/a b", false},
      {"https://example.invalid/\n--help", false},
      {"https://example.invalid/\t", false},
      {"https://example.invalid/\x7f", false},
  };
  for (const Case& c : cases) EXPECT_EQ(ringsip::sdl::IsOpenableLink(c.url), c.open) << c.url;
  // A link the device refuses is only logged (an accepted one would start the system's opener).
  SdlDevice device;
  for (const Case& c : cases) {
    if (c.open) continue;
    // A new capture for each link, so the line logged for an earlier one cannot satisfy this
    // check.
    eng::LogCapture log;
    device.OpenURL(c.url);
    EXPECT_TRUE(log.Contains("not opening a link")) << c.url;
  }
}

class SdlDeviceTest : public sdltest::OffscreenTest {};

TEST_F(SdlDeviceTest, ThePlatformInstallsItsBackEndsWhileItLivesAndKeepsTheScreenAwake) {
  // Text can only be measured where a font was found. The second check shows that the platform's
  // measuring is really in use, because the approximation gives another width.
  if (platform->text().hasFont()) {
    EXPECT_FLOAT_EQ(kit::MeasureText("Ringsip", 32), platform->text().Measure("Ringsip", 32).x);
    EXPECT_NE(kit::MeasureText("Ringsip", 32), kit::ApproxTextWidth("Ringsip", 32));
  }
  EXPECT_EQ(&eng::Device::Backend(), &platform->device());
  // Headless() gives null while another back end is installed, which makes it the test for the
  // change back below.
  EXPECT_EQ(eng::Device::Headless(), nullptr);
  EXPECT_TRUE(platform->device().screenNeverSleep());
  EXPECT_FALSE(SDL_IsScreenSaverEnabled());
  eng::Device::SetScreenNeverSleep(false);
  EXPECT_TRUE(SDL_IsScreenSaverEnabled());
  eng::Device::SetScreenNeverSleep(true);
  EXPECT_FALSE(SDL_IsScreenSaverEnabled());
  EXPECT_FALSE(eng::Device::SystemLanguage().empty());
  // Destroying the platform is what restores the earlier back end and text measuring. Nothing may
  // go through the platform pointer after this.
  platform.reset();
  EXPECT_NE(eng::Device::Headless(), nullptr) << "the previous back end is back";
  EXPECT_FLOAT_EQ(kit::MeasureText("Ringsip", 32), kit::ApproxTextWidth("Ringsip", 32));
}

#endif  // RINGSIP_HAVE_SDL
