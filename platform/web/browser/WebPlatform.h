#pragma once
// The browser page: the canvas, the frame loop on requestAnimationFrame, pointer and key input,
// and the page going hidden. The page's counterpart of the desktop's SdlPlatform.
//
//   ringsip::web::WebPlatform platform(options);
//   platform.Start(
//       [&](float dt) { scene.Frame(dt); return true; },    // false ends the loop
//       [&](eng::DrawList& list) { ...; eng::CollectDrawList(scene, list); });
//   // main returns; the browser calls the loop from now on
//
// One animation frame: for each logic step due (engine/FrameLoop.h) Input::BeginFrame, the
// queued input that came before the step's end, frame(1/60 s) -> the frame drawn on the CPU by
// the shared soft renderer (platform/soft) -> the box of it drawn again put on the canvas. The logic
// always steps 1/60 s, so play is the same at any display rate and the same as on the desktop.
//
// The canvas fills the page; its pixels are the device's (CSS size times devicePixelRatio, up to
// kMaxScale buffer pixels per virtual pixel), and the game sits in it letter-boxed exactly as in
// the desktop window (soft::Letterbox), the bars in the bar colour. A change of the window's
// size, of its orientation or of the pixel ratio is picked up by the next frame.
//
// Input as in the window: the left mouse button and the first finger are the pointer (a second
// finger, or the mouse while a finger is down, is left out; touches make no mouse events), Space
// and Enter the play keys, Escape the back key, P (and Pause) the pause key, the arrows, Tab and
// Shift the keyboard's highlight. The page going hidden, or the window losing the focus, lets go
// of what is held and presses the pause key once; a page that comes back goes on from that
// frame, without running the steps of the time it was away.
#include <emscripten/em_types.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/Draw.h"
#include "engine/FrameLoop.h"
#include "engine/InputQueue.h"
#include "platform/soft/Letterbox.h"
#include "platform/soft/SoftRenderer.h"
#include "platform/soft/TextSource.h"

namespace ringsip::web {

struct WebOptions {
  eng::Color bars = eng::Color::Black();  // beside (or above and below) the game
  bool pauseWhenAway = true;              // hidden or unfocused: the pause key
  // Once a second a line on the console: "ringsip: second frames=F steps=S most=M work_ms=W
  // draw_ms=D put_ms=P memory=B used=U" (frames drawn, logic steps run and the most in one frame,
  // the median frame's work in ms: all of it, the drawing on the CPU and the putting on the
  // canvas, the WebAssembly memory and of it the bytes the program's heap holds in blocks).
  bool statsLines = false;
};

// Logged once, when the first frame with the game in it (the title, after the first logic step) is
// on the canvas (the same line as the desktop's).
inline constexpr const char* kFirstFrameLine = "ringsip: first frame presented";

// Logged right after it: where the start went, "ringsip: start-up: " and eng::StartupSummary()
// (its "main at T ms" counts from the start of the page's navigation).
inline constexpr const char* kStartupLine = "ringsip: start-up: ";

// What the loop has done so far.
struct WebLoopStats {
  int64_t frames = 0;        // frames drawn
  int64_t steps = 0;         // logic steps run
  int64_t rowsPut = 0;       // canvas rows put (only the box of pixels that were drawn again)
  int64_t awayReturns = 0;   // times the page came back from hidden
};

// A text source without a font: the width of the estimate, no glyphs.
class NoGlyphs final : public soft::TextSource {
 public:
  bool PickFace(std::string_view text, int px, soft::TextFace& out) override;
  float Width(std::string_view line, int px, int face) override;
  soft::LineCoverage Cover(std::string_view line, int px, int face) override { return {}; }
};

class WebPlatform {
 public:
  static constexpr float kFixedStep = eng::LogicClock::kStep;
  // The buffer is at most this many pixels to a virtual one (a 4K screen would otherwise make a
  // frame of 9 million pixels on one thread); above it the canvas is scaled by the browser.
  static constexpr float kMaxScale = 2.0f;

  explicit WebPlatform(WebOptions options = {});
  ~WebPlatform();
  WebPlatform(const WebPlatform&) = delete;
  WebPlatform& operator=(const WebPlatform&) = delete;

  // The text of the frames (not owned; default: NoGlyphs).
  void SetTextSource(soft::TextSource* text);
  soft::SoftRenderer& renderer() { return renderer_; }

  // Starts the loop on the browser's animation frames; returns at once. With `wholeFrames` every
  // animation frame is exactly 1/60 s on the loop's clock, whatever the real time (the frames of
  // the desktop's offscreen run: the same frames every time).
  void Start(std::function<bool(float dt)> frame, std::function<void(eng::DrawList&)> draw, bool wholeFrames = false);
  // Called at every animation frame before its logic steps, with the input queue and the time
  // an event arriving now is stamped with (a back end that hands the game input of its own).
  void SetBeforeSteps(std::function<void(eng::InputQueue&, double now)> before) { before_ = std::move(before); }
  // Ends the loop after the current frame.
  void Stop() { stop_ = true; }
  bool running() const { return running_; }
  const WebLoopStats& stats() const { return stats_; }
  const soft::View& view() const { return view_; }

 private:
  static EM_BOOL OnAnimationFrame(double ms, void* self);
  bool AnimationFrame(double seconds);
  void Layout();
  void Draw();
  void Put();
  void Away();
  void Listen();

  void ReleaseHeld();
  void PressPause();

 public:
  // The page's events, from the html5 callbacks (public for them only).
  void MouseButton(bool down, int button, double cssX, double cssY);
  void MouseMove(double cssX, double cssY);
  void Touches(int type, const int* ids, const double* cssX, const double* cssY, const bool* changed, int n);
  bool Key(bool down, const char* code, const char* key);
  void Visibility(bool hidden);
  void Blur();

 private:
  double Now() const;
  // The time an event that arrives now is stamped with.
  double EventTime() const { return wholeFrames_ ? lastFrame_ : Now(); }
  float DeviceX(double cssX) const { return static_cast<float>(cssX * pxPerCss_); }
  float DeviceY(double cssY) const { return static_cast<float>(cssY * pxPerCss_); }

  WebOptions options_;
  soft::SoftRenderer renderer_;
  NoGlyphs noGlyphs_;
  std::function<bool(float)> frame_;
  std::function<void(eng::DrawList&)> draw_;
  std::function<void(eng::InputQueue&, double)> before_;
  eng::DrawList list_;
  eng::InputQueue input_;
  eng::LogicClock logic_;
  WebLoopStats stats_;
  bool running_ = false;
  bool stop_ = false;
  bool hidden_ = false;
  bool restartClock_ = false;  // back from hidden: the next frame starts the clock again
  bool titleShown_ = false;    // the first frame with the game in it is on the canvas
  bool wholeFrames_ = false;
  double lastFrame_ = 0;       // the loop's clock at the last frame

  // The canvas: its size in buffer pixels, CSS pixels per buffer pixel, the view inside it.
  int canvasW_ = 0, canvasH_ = 0;
  double cssW_ = 0, cssH_ = 0, ratio_ = 0;
  double pxPerCss_ = 1;
  soft::View view_;
  bool barsPainted_ = false;
  bool fullPut_ = true;  // every pixel goes to the canvas (a new one)
  // The frame as the canvas has it (RGBA bytes).
  std::vector<uint32_t> rgba_;

  // The second's figures for the stats lines.
  void CountSecond(int steps, double work, double draw, double put);
  static constexpr size_t kSecondFrames = 1024;
  double secondStart_ = -1;
  int secondFrames_ = 0, secondSteps_ = 0, secondMost_ = 0;
  std::vector<double> secondWork_, secondDraw_, secondPut_;

  int touchId_ = -1;
  bool touchDown_ = false;
  bool mouseDown_ = false;
  double arrived_ = 0;
};

// 0xAARRGGBB pixels as the canvas's RGBA bytes.
inline uint32_t CanvasPixel(uint32_t argb) {
  return (argb & 0xFF00FF00u) | ((argb >> 16) & 0xFFu) | ((argb & 0xFFu) << 16);
}
// A run of them, four at a time where WebAssembly's SIMD is built in.
void CanvasPixels(const uint32_t* argb, uint32_t* rgba, int n);

}  // namespace ringsip::web
