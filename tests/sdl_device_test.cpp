// The desktop device back end: language names, vibration as a camera shake, screen saver, links,
// and its installation in eng::Device for the platform's lifetime.
#ifdef RINGSIP_HAVE_SDL
#include <algorithm>

#include "engine/Device.h"
#include "engine/Draw.h"
#include "engine/Log.h"
#include "engine/Settings.h"
#include "kit/Label.h"
#include "platform/sdl/SdlDevice.h"
#include "sdl_test_support.h"

using ringsip::sdl::LanguageNameOf;
using ringsip::sdl::SdlDevice;

// The rows vary the separator, the letter case and the suffix: "RU", "ko_KR", "ja-JP" and
// "en_US.UTF-8" are all decided by their language part. Region and script are dropped, so zh_TW
// and zh-Hant both give Chinese. Codes without a known language, the empty one and the plain "C"
// locale included, give Unknown.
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
  // The device is handed neither the scene nor this camera, so it has to find the main camera by
  // itself.
  auto* cam = scene.CreateObject("Main Camera")->AddComponent<eng::Camera>();
  SdlDevice device;
  EXPECT_FALSE(device.shaking());
  // This only arms the shake; the camera's offset is then driven by the Update calls in the loop.
  device.Vibrate();
  EXPECT_TRUE(device.shaking());
  float biggest = 0;
  int moved = 0;
  // Sixty steps of 1/60 s make one second, within which the shake has to run out completely.
  for (int i = 0; i < 60; ++i) {
    device.Update(1.0f / 60);
    biggest = std::max(biggest, cam->shake.Length());
    // Counts the frames whose offset is more than half a pixel. Together with the check below, at
    // least six such frames are needed, so a single jolt would not pass.
    moved += cam->shake.Length() > 0.5f;
  }
  EXPECT_GT(moved, 5);
  EXPECT_LE(biggest, SdlDevice::kShakePixels);
  EXPECT_GT(biggest, 2);
  EXPECT_FALSE(device.shaking());
  EXPECT_EQ(cam->shake, eng::Vec2{}) << "the view comes back to rest";
  // The shake fades: late offsets stay below early ones.
  EXPECT_LT(SdlDevice::ShakeAt(0.25f).Length(), SdlDevice::ShakeAt(0.02f).Length());
  // ShakeAt takes the seconds since the start, and at the full duration the offset is exactly zero
  // rather than merely small, so the view has no jump when the shake ends.
  EXPECT_EQ(SdlDevice::ShakeAt(SdlDevice::kShakeSeconds), eng::Vec2{});
}

TEST(SdlDeviceLinks, OnlyWellFormedWebAndStoreLinksGoToTheSystemsOpenerAndARefusalSaysWhy) {
  const std::string longPath = "https://example.invalid/";
  // Fills the link up to exactly the limit: the prefix is 24 bytes long, so a limit of 2048 takes
  // 2024 more. This length is still accepted, and one more byte is refused.
  const std::string atLimit = longPath + std::string(ringsip::sdl::kMaxLinkBytes - longPath.size(), 'a');
  // Where a link breaks more than one rule, the row also fixes which reason wins. A leading space
  // is reported as a space and not as an unknown scheme, so the characters are judged before the
  // scheme.
  struct Case {
    std::string url;
    const char* refusal;  // nullptr: handed to the opener; otherwise a part of the reason logged
  } cases[] = {
      {"https://example.invalid/app", nullptr},
      {"HTTP://example.invalid/", nullptr},
      {"https://example.invalid:8443/a?b=c#d", nullptr},
      {"https://[::1]:8080/x", nullptr},
      {"https://\xe4\xbe\x8b\xe3\x81\x88.jp/\xe3\x83\x91\xe3\x82\xb9", nullptr},  // letters beyond ASCII
      {"market://details?id=com.quenmar.brisolet", nullptr},
      {"market://details?id=com.quenmar.brisolet&referrer=rating", nullptr},
      {atLimit, nullptr},
      {"", "is empty"},
      {atLimit + "a", "longer than 2048 bytes"},
      {longPath + std::string(100 * 1024, 'a'), "longer than 2048 bytes"},
      {"https://example.invalid/a b", "contains a space"},
      {" https://example.invalid/", "contains a space"},
      {"https://example.invalid/\xc2\xa0x", "contains a space"},       // no-break space
      {"https://example.invalid/\xe3\x80\x80x", "contains a space"},   // ideographic space
      {"https://example.invalid/\n--help", "contains a line break"},
      {"https://example.invalid/\r", "contains a line break"},
      {"https://example.invalid/\xe2\x80\xa8", "contains a line break"},  // line separator
      {"https://example.invalid/\t", "contains a control character"},
      {"https://example.invalid/\x7f", "contains a control character"},
      {"https://example.invalid/\xc2\x85", "contains a control character"},      // next line (C1)
      {"https://example.invalid/\xe2\x80\xae" "gpj.exe", "contains a control character"},  // right-to-left override
      {"https://example.invalid/\xe2\x80\x8b", "contains a control character"},  // zero width space
      {"https://example.invalid/\xff", "not valid UTF-8"},
      {"https://example.invalid/\xc0\xaf", "not valid UTF-8"},      // an overlong '/'
      {"https://example.invalid/\xed\xa0\x80", "not valid UTF-8"},  // a lone surrogate
      {"https://example.invalid/\xe3\x80", "not valid UTF-8"},      // cut short
      {"file:///etc/passwd", "not http, https or market"},
      {"javascript:alert(1)", "not http, https or market"},
      {"ftp://example.invalid/x", "not http, https or market"},
      {"-https://example.invalid/", "not http, https or market"},
      {"example.invalid/app", "not http, https or market"},
      {"http:", "has no host"},
      {"https://", "has no host"},
      {"https:example.invalid", "has no host"},
      {"https:/example.invalid", "has no host"},
      {"https://store.example@evil.invalid/", "user name"},
      {"https://example.invalid:99999/", "not a valid web address"},
      {"market:details?id=com.quenmar.brisolet", "market://details?id="},
      {"market://details", "market://details?id="},
      {"market://details?id=", "market://details?id="},
      {"market://details?id=brisolet", "market://details?id="},
      {"market://search?q=ringsip", "market://details?id="},
      {"market://details?id=com.quenmar/../x", "market://details?id="},
  };
  SdlDevice device;
  for (const Case& c : cases) {
    // The trace is cut to 80 bytes because one of the links is more than 100 KiB long.
    SCOPED_TRACE(c.url.substr(0, 80));
    const std::string why = ringsip::sdl::WhyNotOpenable(c.url);
    if (!c.refusal) {
      EXPECT_EQ(why, "");
      // An accepted link must leave the loop here, before OpenURL is reached.
      continue;
    }
    EXPECT_NE(why.find(c.refusal), std::string::npos) << why;
    // A refused link is only logged, with its reason and without the link itself (an accepted
    // one would start the system's opener).
    eng::LogCapture log;
    // Goes through the real entry point, to show that it applies the same check as WhyNotOpenable
    // and does not merely log.
    device.OpenURL(c.url);
    ASSERT_EQ(log.Lines().size(), 1u);
    // The whole line is compared, so a link repeated anywhere in it would fail the test. The size
    // bound after it holds for the 100 KiB link too.
    EXPECT_EQ(log.Lines()[0].text, "ringsip: not opening a link: it " + why);
    EXPECT_LT(log.Lines()[0].text.size(), 200u);
  }
}

TEST(SdlDeviceLinks, TheShippedStorePageLinkIsOneTheOpenerTakes) {
  std::string err;
  // Loading has to succeed before the link means anything, so a failure ends the test here with
  // the loader's own message.
  ASSERT_TRUE(eng::Settings::Load(std::string(RINGSIP_SOURCE_ASSETS) + "/settings.json", &err)) << err;
  const std::string link = eng::Settings::GetString("rating.store_link", "");
  // Stops on an absent link, which would otherwise show up below as a refusal and hide the real
  // cause.
  ASSERT_FALSE(link.empty());
  EXPECT_EQ(ringsip::sdl::WhyNotOpenable(link), "") << link;
}

class SdlDeviceTest : public sdltest::OffscreenTest {};

TEST_F(SdlDeviceTest, ThePlatformInstallsItsBackEndsWhileItLivesAndKeepsTheScreenAwake) {
  // Without a font the platform has no measurements of its own to compare, so this part is left
  // out and the rest still runs.
  if (platform->text().hasFont()) {
    EXPECT_FLOAT_EQ(kit::MeasureText("Ringsip", 32), platform->text().Measure("Ringsip", 32).x);
    // Guards the line above: if the approximate width happened to equal the measured one, that
    // comparison could not tell which of the two had been used.
    EXPECT_NE(kit::MeasureText("Ringsip", 32), kit::ApproxTextWidth("Ringsip", 32));
  }
  // Addresses are compared, so it must be this platform's own device object and not just one of
  // the same kind.
  EXPECT_EQ(&eng::Device::Backend(), &platform->device());
  EXPECT_EQ(eng::Device::Headless(), nullptr);
  EXPECT_TRUE(platform->device().screenNeverSleep());
  EXPECT_FALSE(SDL_IsScreenSaverEnabled());
  // The two settings are opposites: letting the screen sleep enables SDL's screen saver, and
  // keeping it awake disables it. The change goes in through eng::Device and is read back from
  // SDL, which covers the whole path.
  eng::Device::SetScreenNeverSleep(false);
  EXPECT_TRUE(SDL_IsScreenSaverEnabled());
  eng::Device::SetScreenNeverSleep(true);
  EXPECT_FALSE(SDL_IsScreenSaverEnabled());
  EXPECT_FALSE(eng::Device::SystemLanguage().empty());
  // Destroying the platform is what takes its back ends out again. The pointer is null from here
  // on, so the checks below use only the global functions.
  platform.reset();
  EXPECT_NE(eng::Device::Headless(), nullptr) << "the previous back end is back";
  EXPECT_FLOAT_EQ(kit::MeasureText("Ringsip", 32), kit::ApproxTextWidth("Ringsip", 32));
}

#endif  // RINGSIP_HAVE_SDL
