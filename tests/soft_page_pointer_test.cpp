// The page maps a mouse or a finger on its canvas to the game's screen as the desktop window maps
// the same pixel of a window of that size: a press lands on the same spot of the game on both.
#ifdef RINGSIP_HAVE_SDL
#include <gtest/gtest.h>

#include <string>

#include "engine/Input.h"
#include "platform/soft/Letterbox.h"
#include "sdl_test_support.h"

namespace {

struct Point {
  int x, y;
};

// Where the window puts a mouse press at window pixel `p`, and a finger there.
eng::Vec2 WindowMouse(ringsip::sdl::SdlPlatform& platform, Point p) {
  SDL_Event e{};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.windowID = SDL_GetWindowID(platform.window());
  e.button.button = SDL_BUTTON_LEFT;
  e.button.state = SDL_PRESSED;
  e.button.x = p.x;
  e.button.y = p.y;
  SDL_PushEvent(&e);
  platform.PumpEvents();
  const eng::Vec2 at = eng::Input::PointerPosition();
  e.type = SDL_MOUSEBUTTONUP;
  e.button.state = SDL_RELEASED;
  SDL_PushEvent(&e);
  platform.PumpEvents();
  return at;
}

eng::Vec2 WindowFinger(ringsip::sdl::SdlPlatform& platform, Point p, int w, int h) {
  SDL_Event e{};
  e.type = SDL_FINGERDOWN;
  e.tfinger.windowID = SDL_GetWindowID(platform.window());
  e.tfinger.touchId = 1;
  e.tfinger.fingerId = 7;
  e.tfinger.x = static_cast<float>(p.x) / w;
  e.tfinger.y = static_cast<float>(p.y) / h;
  SDL_PushEvent(&e);
  platform.PumpEvents();
  const eng::Vec2 at = eng::Input::PointerPosition();
  e.type = SDL_FINGERUP;
  SDL_PushEvent(&e);
  platform.PumpEvents();
  return at;
}

TEST(SoftPagePointerTest, AMouseAndAFingerLandWhereTheyDoInTheDesktopWindow) {
  struct Size {
    int w, h;
  };
  const Size sizes[] = {{720, 1280}, {1280, 720}, {800, 800}, {733, 1001}, {270, 480}, {1170, 2532}};
  for (const Size& s : sizes) {
    SCOPED_TRACE(std::to_string(s.w) + " x " + std::to_string(s.h));
    auto platform = sdltest::MakeOffscreen(s.w, s.h, true);
    if (!platform) GTEST_SKIP() << "SDL cannot start even with the offscreen video driver";
    const ringsip::soft::View v = ringsip::soft::Letterbox(s.w, s.h);
    // The corners and the middle of the game, points just inside and outside its edges, and the
    // bars' far corners.
    const Point points[] = {{v.x, v.y},
                            {v.x + v.w - 1, v.y + v.h - 1},
                            {s.w / 2, s.h / 2},
                            {v.x + v.w / 3, v.y + (2 * v.h) / 3},
                            {v.x + 1, v.y + v.h - 2},
                            {0, 0},
                            {s.w - 1, s.h - 1},
                            {v.x > 0 ? v.x - 1 : 0, v.y > 0 ? v.y - 1 : 0}};
    for (const Point& p : points) {
      SCOPED_TRACE("at " + std::to_string(p.x) + "," + std::to_string(p.y));
      const eng::Vec2 mouse = WindowMouse(*platform, p);
      const eng::Vec2 pageMouse = ringsip::soft::MouseToVirtual(v, static_cast<float>(p.x), static_cast<float>(p.y));
      EXPECT_NEAR(pageMouse.x, mouse.x, 1e-3f);
      EXPECT_NEAR(pageMouse.y, mouse.y, 1e-3f);
      const eng::Vec2 finger = WindowFinger(*platform, p, s.w, s.h);
      const eng::Vec2 pageFinger = ringsip::soft::FingerToVirtual(v, static_cast<float>(p.x), static_cast<float>(p.y));
      EXPECT_NEAR(pageFinger.x, finger.x, 1e-2f);
      EXPECT_NEAR(pageFinger.y, finger.y, 1e-2f);
    }
  }
}

}  // namespace
#endif  // RINGSIP_HAVE_SDL
