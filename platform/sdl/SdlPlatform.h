#pragma once
// The desktop window: SDL2 video, events, vsync'd rendering, text, sound and the device back end.
//
// Typical use (the app layer):
//
//   ringsip::sdl::SdlPlatform platform(options);
//   if (!platform.Init()) return 1;              // one line on stderr already says why
//   return platform.RunLoop(
//       [&](float dt) { scene.Frame(dt); return true; },                // false ends the loop
//       [&](eng::DrawList& list) {                                        // after the clear
//         platform.renderer().FillVerticalGradient(top, bottom);
//         eng::CollectDrawList(scene, list);
//       });
//
// One iteration of RunLoop is one displayed frame:
//   SDL events into the input queue -> for each logic step due (engine/FrameLoop.h): Input::BeginFrame,
//   the queued events that came before the step's end into eng::Input, frame(1/60 s), device shake,
//   audio mirror -> BeginFrame clear -> draw(list) -> sort -> render -> screenshot when due ->
//   present -> a sleep when the present came back sooner than the display's interval.
//
// Input: mouse (left button) and touch (first finger) become pointer down/move/up in virtual
// 720 x 1280 coordinates; Space and Enter are the play keys (held while down), Escape and the
// system back key (AC_Back) the back key, P (and the Pause key) the pause key; the arrow keys, Tab
// and either Shift move the keyboard's highlight (kit/KeyFocus.h), keypad Enter is Enter. Losing the
// window's focus or being minimised releases whatever is held and, with `pauseWhenAway`, presses the
// pause key once.
// Closing the window, Device::Quit or RequestQuit end the loop after the current frame.
//
// Time: the game logic always steps 1/60 s; the loop draws once per displayed frame and runs the
// steps that real time has brought due (at 60 frames a second one a frame, at 30 two, at 144 one
// on most frames), so play is the same at any display rate. The loop keeps to the display's rate
// (its refresh rate, or `displayRate`): a present that comes back sooner than that (the software
// renderer under a virtual X server says it waits for the display and does not) is followed by a
// sleep. With `headlessVideo` (the offscreen driver, no display needed) the loop's clock moves on
// by exactly one display interval a frame and never sleeps, so a screenshot after N seconds shows
// the same frame every time.
#include <SDL.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/Draw.h"
#include "engine/FrameLoop.h"
#include "engine/InputQueue.h"
#include "platform/sdl/SdlAudio.h"
#include "platform/sdl/SdlDevice.h"
#include "platform/sdl/SdlRenderer.h"
#include "platform/sdl/TextCache.h"
#include "platform/sdl/WindowPlace.h"

namespace ringsip::sdl {

// Which SDL renderer draws the frames.
//   Accelerated: SDL's accelerated renderer where there is one, else the software one.
//   Software:    SDL's software renderer, the frame drawn on the CPU by our own rasteriser.
//   Automatic:   software when there is no graphics card to be had (the offscreen driver, or no
//                render node under /dev/dri): the GL library would then rasterise on the CPU too,
//                slower than our own drawing and with a long start (its shader compiler); else
//                accelerated.
enum class RendererChoice { Automatic, Accelerated, Software };

struct SdlOptions {
  bool headlessVideo = false;   // SDL's offscreen video driver (no display needed), a clock of whole frames
  double displayRate = 0;       // frames a second the loop keeps to; 0: the display's own (60 when unknown)
  std::string screenshotPath;   // when set: save a PNG after `screenshotAfter` s, then end the loop
  double screenshotAfter = 0;   // seconds of game time
  bool screenshotWhole = false;  // the screenshot is the whole window, bars included (else the game's own area)
  int windowW = 0, windowH = 0;  // 0: portrait, 85 % of the display's height (720 x 1280 offscreen)
  bool audio = true;            // false: never open an audio device (true: RunLoop opens it after its first frame)
  bool pauseWhenAway = false;   // the window losing its focus or being minimised presses the pause key
  // The file that keeps the window's size and place between runs (WindowPlace.h): read by Init
  // when no size is given, written when RunLoop ends. Empty: none kept (never on the offscreen driver).
  std::string placeFile;
  RendererChoice renderer = RendererChoice::Automatic;
  std::string title = "Ringsip";
  TextCache::Options text;      // font files (default: found through fontconfig)
};

inline constexpr const char* kNoDisplayMessage =
    "ringsip: no display found (set DISPLAY, or run the headless demo: ringsip --demo --headless)";

// Logged once, when RunLoop has presented its first frame (the start-up benchmark waits for it).
// When the loop ends it logs "ringsip: N frames presented in S s, M logic steps, P paced".
inline constexpr const char* kFirstFrameLine = "ringsip: first frame presented";

// Logged right after it: where the start went, "ringsip: start-up: " and eng::StartupSummary().
inline constexpr const char* kStartupLine = "ringsip: start-up: ";

// What RunLoop has done so far.
struct LoopStats {
  int64_t frames = 0;  // frames presented
  int64_t steps = 0;   // logic steps run
  int64_t paced = 0;   // frames followed by a sleep to keep to the display's rate
};

class SdlPlatform {
 public:
  static constexpr float kFixedStep = eng::LogicClock::kStep;

  explicit SdlPlatform(SdlOptions options = {});
  ~SdlPlatform();
  SdlPlatform(const SdlPlatform&) = delete;
  SdlPlatform& operator=(const SdlPlatform&) = delete;

  // Opens SDL, the window, the renderer and the text cache (RunLoop opens the audio device, when
  // it can, right after the first frame is on screen);
  // installs the SDL device back end in eng::Device and the text cache's measure as the kit's
  // text measure (both put back when the platform goes). Returns false when there is no window to
  // be had; it has then printed exactly one line to stderr (kNoDisplayMessage without a display).
  bool Init();
  bool initialised() const { return window_ != nullptr; }

  // Runs frames until `frame` returns false or a quit is asked: `frame` once per logic step (its
  // dt is always kFixedStep), `draw` once per displayed frame. Returns the exit code: 0, or 1 when
  // a requested screenshot could not be saved.
  int RunLoop(const std::function<bool(float dt)>& frame, const std::function<void(eng::DrawList&)>& draw);
  const LoopStats& loopStats() const { return stats_; }
  // Frames a second RunLoop keeps to: `displayRate` when set, else the display's refresh rate
  // (60 when the display does not say, and always 60 on the offscreen driver).
  double DisplayRate() const;

  // The pieces of one iteration, for callers that drive frames themselves (tests, benchmarks).
  // PumpEvents: Input::BeginFrame and every event that came since, at once; returns false once a
  // quit is asked.
  bool PumpEvents();
  // Clears, lets `draw` fill the list, sorts and renders it; does not present.
  void RenderFrame(const std::function<void(eng::DrawList&)>& draw);
  void Present();

  // Saves what has been rendered and not yet presented as a PNG: the virtual screen without bars,
  // or with `screenshotWhole` the whole window as it shows it.
  bool Screenshot(const std::string& path);

  // From the next RunLoop on, the moment of every present (milliseconds on the steady clock, one a
  // line) goes to `path`, written in large blocks (the window benchmark reads it; "" stops it).
  void RecordPresentTimes(std::string path) { presentTimesFile_ = std::move(path); }

  void RequestQuit() { quit_ = true; }
  bool quitRequested() const;

  SdlRenderer& renderer() { return *renderer_; }
  TextCache& text() { return *text_; }
  SdlAudio& audio() { return audio_; }
  SdlDevice& device() { return *device_; }
  SDL_Window* window() const { return window_; }
  SDL_Renderer* sdlRenderer() const { return sdl_; }
  // What Init found wrong with the kept place of the window (damaged, off every display) in one
  // line for the log; empty when it was used or there was none.
  const std::string& placeNote() const { return placeNote_; }
  // The window's place now, as it would be kept: the size and place it has when not maximised.
  WindowPlace Place();
  // Writes the place to `placeFile` (RunLoop does when it ends); false, with a warning in the log,
  // when it cannot.
  bool SavePlace();
  bool vsync() const { return vsync_; }
  bool software() const { return software_; }
  const SdlOptions& options() const { return options_; }

 private:
  void HandleEvent(const SDL_Event& e);
  // SDL's pending events into the input queue, stamped `arrived`.
  void PollEvents(double arrived);
  void ReleaseHeld();
  void PressPause();
  // The place and size from `placeFile` when they fit on a display (else the note says why).
  std::optional<WindowPlace> KeptPlace();
  // Takes the window's place and size while it is neither maximised nor minimised.
  void NoteNormalPlace();
  // On the first move of a window opened at a kept place (neither maximised nor minimised): true
  // when the window manager put the window's frame where its inside should be, and the window was
  // moved on by its frame's size.
  bool PutInsideWhereAsked(int x, int y);
  static double Seconds();

  SdlOptions options_;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* sdl_ = nullptr;
  std::unique_ptr<TextCache> text_;
  std::unique_ptr<SdlRenderer> renderer_;
  SdlAudio audio_;
  std::shared_ptr<SdlDevice> device_;
  std::shared_ptr<eng::DeviceBackend> previousDevice_;
  eng::DrawList list_;
  eng::InputQueue input_;
  double arrived_ = 0;  // the time stamp of the events being handled
  LoopStats stats_;
  bool videoUp_ = false;
  bool vsync_ = false;
  bool software_ = false;
  bool quit_ = false;
  bool presented_ = false;  // RunLoop has presented a frame
  bool measureInstalled_ = false;
  WindowPlace normal_;      // the window's place and size when last neither maximised nor minimised
  std::optional<SDL_Point> askedAt_;  // where the window's inside was asked to open, until its first move
  std::string placeNote_;
  std::string presentTimesFile_;
  SDL_FingerID finger_ = 0;
  bool fingerDown_ = false;
  bool mouseDown_ = false;
};

}  // namespace ringsip::sdl
