// SDL events become eng::Input state: keys, mouse and touch in virtual-screen coordinates, focus
// loss, quitting; and a machine without a display gets one line and no window.
#ifdef RINGSIP_HAVE_SDL
#include <cstdlib>
#include <string>

#include "engine/Device.h"
#include "engine/Input.h"
#include "sdl_test_support.h"

using eng::Input;
using eng::KeyCode;
using eng::Vec2;

namespace {

// Only queues the event; nothing reaches eng::Input until the platform pumps. The key is given by
// its key code alone, and the other fields stay zero.
void PushKey(Uint32 type, SDL_Keycode sym) {
  SDL_Event e{};
  e.type = type;
  e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.sym = sym;
  SDL_PushEvent(&e);
}

void PushMouse(SDL_Window* w, Uint32 type, int x, int y) {
  SDL_Event e{};
  e.type = type;
  // SDL_Event is a union and motion and button events lay out their fields differently, so only
  // the member that matches the type may be filled in.
  if (type == SDL_MOUSEMOTION) {
    e.motion.windowID = SDL_GetWindowID(w);
    e.motion.x = x;
    e.motion.y = y;
  } else {
    e.button.windowID = SDL_GetWindowID(w);
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = x;
    e.button.y = y;
  }
  SDL_PushEvent(&e);
}

// A finger at window pixel (x, y) of a `w` x `h` window.
void PushFinger(SDL_Window* win, Uint32 type, SDL_FingerID id, float x, float y, int w, int h) {
  // SDL gives touch positions as fractions of the window, not as pixels. Dividing by the size less
  // one maps the last pixel to 1.0: in a 360 pixel wide window, x = 270 becomes 270 / 359, about
  // 0.752.
  SDL_Event e{};
  e.type = type;
  e.tfinger.windowID = SDL_GetWindowID(win);
  e.tfinger.fingerId = id;
  e.tfinger.x = x / (w - 1);
  e.tfinger.y = y / (h - 1);
  SDL_PushEvent(&e);
}

// The window's id goes along, so the event can be matched to the platform's own window.
void PushWindow(SDL_Window* w, Uint8 event) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.windowID = SDL_GetWindowID(w);
  e.window.event = event;
  SDL_PushEvent(&e);
}

}  // namespace

class SdlInputTest : public sdltest::OffscreenTest {};

TEST_F(SdlInputTest, KeysMapToThePlayBackAndHighlightKeys) {
  struct Case {
    SDL_Keycode sym;
    KeyCode key;
  } cases[] = {{SDLK_SPACE, KeyCode::Space},
               {SDLK_RETURN, KeyCode::Enter},
               {SDLK_KP_ENTER, KeyCode::Enter},
               {SDLK_ESCAPE, KeyCode::Back},
               {SDLK_AC_BACK, KeyCode::Back},
               {SDLK_UP, KeyCode::Up},
               {SDLK_DOWN, KeyCode::Down},
               {SDLK_LEFT, KeyCode::Left},
               {SDLK_RIGHT, KeyCode::Right},
               {SDLK_TAB, KeyCode::Tab},
               {SDLK_LSHIFT, KeyCode::Shift},
               {SDLK_RSHIFT, KeyCode::Shift},

               {SDLK_p, KeyCode::Pause},
               {SDLK_PAUSE, KeyCode::Pause}};
  for (const Case& c : cases) {
    SCOPED_TRACE(SDL_GetKeyName(c.sym));
    // Several SDL keys share one KeyCode, such as Return and keypad Enter, so a state left over
    // from one row could make the next pass by mistake.
    Input::Reset();
    PushKey(SDL_KEYDOWN, c.sym);
    // One pump stands for one frame: the down and up edges last until the next pump, while the
    // held state stays until the key is released.
    ASSERT_TRUE(platform->PumpEvents());
    EXPECT_TRUE(Input::GetKeyDown(c.key));
    EXPECT_TRUE(Input::GetKey(c.key));
    // Held over the next frame (key repeat included) without a second down edge.
    PushKey(SDL_KEYDOWN, c.sym);
    platform->PumpEvents();
    EXPECT_FALSE(Input::GetKeyDown(c.key));
    EXPECT_TRUE(Input::GetKey(c.key));
    PushKey(SDL_KEYUP, c.sym);
    platform->PumpEvents();
    EXPECT_TRUE(Input::GetKeyUp(c.key));
    EXPECT_FALSE(Input::GetKey(c.key));
  }
  // Other keys do nothing.
  Input::Reset();
  PushKey(SDL_KEYDOWN, SDLK_a);
  platform->PumpEvents();
  // Walks through every KeyCode, so a letter wrongly mapped to any of them would be found.
  for (int k = 0; k < static_cast<int>(KeyCode::Count); ++k) EXPECT_FALSE(Input::GetKey(static_cast<KeyCode>(k)));
}

TEST_F(SdlInputTest, MouseAndTouchArriveInVirtualScreenCoordinates) {
  // A window half as wide as the virtual screen: scale 1/2, bars above and below (320 px each).
  platform.reset();
  platform = sdltest::MakeOffscreen(360, 1280);
  ASSERT_NE(platform, nullptr);
  platform->RenderFrame(nullptr);  // the renderer's view of the window is set up
  SDL_Window* w = platform->window();

  // Undoing the layout means taking off the bar and dividing by the scale: x = 180 / 0.5 = 360 and
  // y = (640 - 320) / 0.5 = 640. The move to (90, 480) gives (180, 320) in the same way.
  PushMouse(w, SDL_MOUSEBUTTONDOWN, 180, 640);
  platform->PumpEvents();
  EXPECT_TRUE(Input::GetPointerDown());
  EXPECT_NEAR(Input::PointerPosition().x, 360, 2);
  EXPECT_NEAR(Input::PointerPosition().y, 640, 2);
  PushMouse(w, SDL_MOUSEMOTION, 90, 480);
  platform->PumpEvents();
  EXPECT_TRUE(Input::GetPointer());
  EXPECT_NEAR(Input::PointerPosition().x, 180, 2);
  EXPECT_NEAR(Input::PointerPosition().y, 320, 2);
  PushMouse(w, SDL_MOUSEBUTTONUP, 90, 480);
  platform->PumpEvents();
  EXPECT_TRUE(Input::GetPointerUp());
  EXPECT_FALSE(Input::GetPointer());

  // The touch takes the same path as the mouse once it is back in pixels: 270 / 0.5 = 540 and (800
  // - 320) / 0.5 = 960.
  PushFinger(w, SDL_FINGERDOWN, 5, 270, 800, 360, 1280);
  platform->PumpEvents();
  EXPECT_TRUE(Input::GetPointerDown());
  EXPECT_NEAR(Input::PointerPosition().x, 540, 3);
  EXPECT_NEAR(Input::PointerPosition().y, 960, 3);
  // A second finger is ignored; only the first one moves and lifts the pointer.
  PushFinger(w, SDL_FINGERDOWN, 6, 10, 400, 360, 1280);
  // The second finger goes down and up within one pump. Were its lift obeyed, the pointer would be
  // up below; were its position taken, x would be about 20 instead of 540.
  PushFinger(w, SDL_FINGERUP, 6, 10, 400, 360, 1280);
  platform->PumpEvents();
  EXPECT_TRUE(Input::GetPointer());
  EXPECT_NEAR(Input::PointerPosition().x, 540, 3);
  PushFinger(w, SDL_FINGERUP, 5, 270, 800, 360, 1280);
  platform->PumpEvents();
  EXPECT_TRUE(Input::GetPointerUp());
}

TEST_F(SdlInputTest, LosingFocusReleasesWhatIsHeld) {
  PushKey(SDL_KEYDOWN, SDLK_SPACE);
  PushMouse(platform->window(), SDL_MOUSEBUTTONDOWN, 100, 100);
  platform->PumpEvents();
  ASSERT_TRUE(Input::GetKey(KeyCode::Space));
  ASSERT_TRUE(Input::GetPointer());
  // No key-up or button-up event is queued, so the releases checked below can come only from the
  // loss of focus.
  PushWindow(platform->window(), SDL_WINDOWEVENT_FOCUS_LOST);
  platform->PumpEvents();
  EXPECT_FALSE(Input::GetKey(KeyCode::Space));
  // The release also has to produce an up edge, so that code waiting for the key to be let go is
  // told and does not merely find it no longer held.
  EXPECT_TRUE(Input::GetKeyUp(KeyCode::Space));
  EXPECT_FALSE(Input::GetPointer());
  EXPECT_TRUE(Input::GetPointerUp());
}

// Does not use the fixture, because every case needs a platform built with its own pauseWhenAway.
TEST(SdlInputAway, LosingFocusOrBeingMinimisedPressesThePauseKeyWhenAsked) {
  struct Case {
    Uint8 event;
    bool pauseWhenAway;
  } cases[] = {{SDL_WINDOWEVENT_FOCUS_LOST, true},
               {SDL_WINDOWEVENT_MINIMIZED, true},
               {SDL_WINDOWEVENT_FOCUS_LOST, false},
               {SDL_WINDOWEVENT_MINIMIZED, false}};
  // Set before the first platform initialises, since SDL chooses its video driver at that time.
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.event == SDL_WINDOWEVENT_MINIMIZED ? "minimised" : "focus lost") +
                 (c.pauseWhenAway ? ", pausing" : ", not pausing"));
    ringsip::sdl::SdlOptions o;
    o.headlessVideo = true;
    o.audio = false;
    o.pauseWhenAway = c.pauseWhenAway;
    ringsip::sdl::SdlPlatform platform(o);
    if (!platform.Init()) GTEST_SKIP() << "SDL cannot start even with the offscreen video driver";
    Input::Reset();
    // Space is held before the window goes away, so each case can check the release as well as the
    // pause key.
    PushKey(SDL_KEYDOWN, SDLK_SPACE);
    platform.PumpEvents();
    PushWindow(platform.window(), c.event);
    platform.PumpEvents();
    EXPECT_FALSE(Input::GetKey(KeyCode::Space)) << "what was held is let go either way";
    EXPECT_EQ(Input::GetKeyDown(KeyCode::Pause), c.pauseWhenAway);
    EXPECT_FALSE(Input::GetKey(KeyCode::Pause)) << "pressed once, not held";
    // Coming back pauses nothing.
    platform.PumpEvents();
    // The pump just before ends the edge from going away, so a pause press seen after this one
    // could only come from the return.
    PushWindow(platform.window(), SDL_WINDOWEVENT_FOCUS_GAINED);
    PushWindow(platform.window(), SDL_WINDOWEVENT_RESTORED);
    platform.PumpEvents();
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::Pause));
  }
  // The input state is global and outlives the platforms, so it is cleared for whatever test runs
  // next.
  Input::Reset();
}

TEST_F(SdlInputTest, ClosingTheWindowOrDeviceQuitEndsTheLoop) {
  struct Case {
    const char* what;
    void (*ask)(SDL_Window*);
  } cases[] = {
      {"window close", [](SDL_Window* w) { PushWindow(w, SDL_WINDOWEVENT_CLOSE); }},
      {"SDL quit", [](SDL_Window*) {
         SDL_Event e{};
         e.type = SDL_QUIT;
         SDL_PushEvent(&e);
       }},
      {"Device::Quit", [](SDL_Window*) { eng::Device::Quit(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The old platform goes before the new one is made. A plain assignment would have both alive
    // for a while and would destroy the older one last.
    platform.reset();
    platform = sdltest::MakeOffscreen();
    ASSERT_NE(platform, nullptr);
    int frames = 0;
    int code = platform->RunLoop(
        [&](float) {
          // The request comes in the third frame. The limit of 100 frames only ends the loop when
          // the request is ignored, and the frame count below then fails.
          if (++frames == 3) c.ask(platform->window());
          return frames < 100;
        },
        nullptr);
    EXPECT_EQ(code, 0);
    // One further frame is allowed, as a queued event may be read only after the next frame has
    // begun.
    EXPECT_LE(frames, 4);
    EXPECT_GE(frames, 3);
  }
}

TEST(SdlNoDisplay, PrintsOneLineAndOpensNoWindow) {
  // Hide every way SDL could find a display, then put them back.
  const char* names[] = {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};
  // The values are copied because the pointer from getenv need not stay valid once the variable is
  // removed.
  std::string saved[3];
  bool had[3];
  for (int i = 0; i < 3; ++i) {
    const char* v = std::getenv(names[i]);
    // Kept apart from the value, so that a variable set to an empty text is told from one that was
    // not set.
    had[i] = v != nullptr;
    if (v) saved[i] = v;
    unsetenv(names[i]);
  }
  struct Case {
    const char* what;
    const char* display;  // null: unset
  } cases[] = {{"no DISPLAY", nullptr}, {"a DISPLAY nobody serves", ":97"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.display) setenv("DISPLAY", c.display, 1);
    ringsip::sdl::SdlOptions o;
    // With sound off, no message about a missing audio device can mix with the captured output.
    o.audio = false;
    ::testing::internal::CaptureStderr();
    // Declared outside the block so that the platform is destroyed while stderr is still captured;
    // anything written during its shutdown counts too.
    bool opened;
    {
      ringsip::sdl::SdlPlatform p(o);
      opened = p.Init();
      EXPECT_EQ(p.initialised(), opened);
    }
    std::string err = ::testing::internal::GetCapturedStderr();
    unsetenv("DISPLAY");
    EXPECT_FALSE(opened);
    // The entire output is compared, so one more line from SDL or from the platform would fail the
    // test.
    EXPECT_EQ(err, std::string(ringsip::sdl::kNoDisplayMessage) + "\n");
  }
  // Only variables that were set are put back. The others are already unset, DISPLAY included,
  // since each case removes it after use.
  for (int i = 0; i < 3; ++i)
    if (had[i]) setenv(names[i], saved[i].c_str(), 1);
}

#endif  // RINGSIP_HAVE_SDL
