/*
 * Runs the game from the browser's callbacks. Page events are turned into virtual positions or key
 * codes and queued in input_ with a time; each animation frame then runs the logic steps due,
 * handing each step its input, and goes on to Layout, Draw and Put. Layout has to come before the
 * other two, because it sizes the raster and rgba_ and sets the view_ that pointer positions are
 * read with. Start returns at once and the browser keeps this object's address, so the object must
 * outlive the loop and its callbacks.
 */
#include "platform/web/browser/WebPlatform.h"

#include <emscripten.h>
#include <emscripten/heap.h>
#include <emscripten/html5.h>
#include <malloc.h>
#ifdef __wasm_simd128__
#include <wasm_simd128.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/StartupTimes.h"
#include "platform/soft/SoftRaster.h"

// The page's side (platform/web/browser/js/canvas.js).
extern "C" {
void ringsip_page_size(double* cssW, double* cssH, double* ratio);
void ringsip_canvas_size(int width, int height, double cssW, double cssH, int viewX, int viewY, int viewW, int viewH,
                         int barsRgb);
void ringsip_canvas_put(const uint8_t* rgba, int viewX, int viewY, int viewW, int viewH, int x0, int y0, int x1,
                        int y1);
void ringsip_page_shown();
}

namespace ringsip::web {

namespace {

constexpr const char* kCanvas = "#canvas";

// Clamped before scaling, so the result fits the 8 bits it gets in barsRgb; 0.5 gives 127.5, which
// rounds to 128.
int ToByte(float v) { return static_cast<int>(std::lround(eng::Clamp01(v) * 255.0f)); }

// Mostly goes by code, the key's place on the keyboard, and by key where the letter or the
// browser's back key counts. For other keys it returns false and leaves out unset, so the caller
// must not read it then.
bool KeyOf(std::string_view code, std::string_view key, eng::KeyCode& out) {
  if (code == "Space") out = eng::KeyCode::Space;
  else if (code == "Enter" || code == "NumpadEnter") out = eng::KeyCode::Enter;
  else if (code == "Escape" || key == "GoBack" || key == "BrowserBack") out = eng::KeyCode::Back;
  else if (code == "ArrowUp") out = eng::KeyCode::Up;
  else if (code == "ArrowDown") out = eng::KeyCode::Down;
  else if (code == "ArrowLeft") out = eng::KeyCode::Left;
  else if (code == "ArrowRight") out = eng::KeyCode::Right;
  else if (code == "Tab") out = eng::KeyCode::Tab;
  else if (code == "ShiftLeft" || code == "ShiftRight") out = eng::KeyCode::Shift;
  // P by the letter it types, as the desktop reads it, whatever the keyboard's layout.
  else if (key == "p" || key == "P" || code == "Pause") out = eng::KeyCode::Pause;
  else return false;
  return true;
}

WebPlatform& Of(void* self) { return *static_cast<WebPlatform*>(self); }

EM_BOOL OnMouseDown(int, const EmscriptenMouseEvent* e, void* self) {
  Of(self).MouseButton(true, e->button, e->clientX, e->clientY);
  // EM_TRUE stops the browser's own action for a press on the canvas. The release and move
  // handlers listen on the whole window and return EM_FALSE, so the rest of the page keeps its
  // mouse.
  return EM_TRUE;
}
EM_BOOL OnMouseUp(int, const EmscriptenMouseEvent* e, void* self) {
  Of(self).MouseButton(false, e->button, e->clientX, e->clientY);
  return EM_FALSE;
}
EM_BOOL OnMouseMove(int, const EmscriptenMouseEvent* e, void* self) {
  Of(self).MouseMove(e->clientX, e->clientY);
  return EM_FALSE;
}
EM_BOOL OnTouch(int type, const EmscriptenTouchEvent* e, void* self) {
  int ids[32];
  double xs[32], ys[32];
  bool changed[32];
  // The arrays hold 32 touches; further ones in the event are left out.
  const int n = std::min(e->numTouches, 32);
  for (int i = 0; i < n; ++i) {
    ids[i] = static_cast<int>(e->touches[i].identifier);
    xs[i] = static_cast<double>(e->touches[i].clientX);
    ys[i] = static_cast<double>(e->touches[i].clientY);
    changed[i] = e->touches[i].isChanged != 0;
  }
  Of(self).Touches(type, ids, xs, ys, changed, n);
  // Taken: no mouse events made up from the touch, no scrolling or zooming of the page.
  return EM_TRUE;
}
EM_BOOL OnKey(int type, const EmscriptenKeyboardEvent* e, void* self) {
  // Shortcuts stay with the browser: P alone is the pause key, but Ctrl+P is not taken.
  if (e->ctrlKey || e->altKey || e->metaKey) return EM_FALSE;
  // Only the game's keys are taken, so Space and the arrows do not scroll the page while other
  // keys still work in it.
  return Of(self).Key(type == EMSCRIPTEN_EVENT_KEYDOWN, e->code, e->key) ? EM_TRUE : EM_FALSE;
}
EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* e, void* self) {
  Of(self).Visibility(e->hidden != 0);
  return EM_FALSE;
}
EM_BOOL OnBlur(int, const EmscriptenFocusEvent*, void* self) {
  Of(self).Blur();
  return EM_FALSE;
}

}  // namespace

// Swaps red and blue and keeps alpha and green. 0xFF112233 becomes 0xFF332211, which WebAssembly's
// little-endian memory holds as the bytes 11 22 33 FF, the order the canvas wants.
void CanvasPixels(const uint32_t* argb, uint32_t* rgba, int n) {
  int i = 0;
#ifdef __wasm_simd128__
  // Bytes b, g, r, a of each pixel to r, g, b, a.
  for (; i + 4 <= n; i += 4) {
    const v128_t v = wasm_v128_load(argb + i);
    wasm_v128_store(rgba + i, wasm_i8x16_shuffle(v, v, 2, 1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15));
  }
#endif
  // Finishes what the blocks of four leave, at most three pixels (of 10, the last 2), or does the
  // whole run without SIMD.
  for (; i < n; ++i) rgba[i] = CanvasPixel(argb[i]);
}

// Accepts every text with face 0; both measures are 1.2 times px, so 20 gives 24.
bool NoGlyphs::PickFace(std::string_view text, int px, soft::TextFace& out) {
  out = {0, px * 1.2f, px * 1.2f};
  return true;
}

float NoGlyphs::Width(std::string_view line, int px, int) { return soft::EstimateText(line, static_cast<float>(px)).x; }

WebPlatform::WebPlatform(WebOptions options)
    : options_(options), renderer_(soft::kVirtualW, soft::kVirtualH, 0) {
  renderer_.SetTextSource(&noGlyphs_);
}

WebPlatform::~WebPlatform() { renderer_.EndFrame(); }

// Null brings noGlyphs_ back, so the renderer is never left with a null source.
void WebPlatform::SetTextSource(soft::TextSource* text) { renderer_.SetTextSource(text ? text : &noGlyphs_); }

// In seconds, as the logic clock and the event stamps are; the browser counts in milliseconds.
double WebPlatform::Now() const { return emscripten_get_now() / 1000.0; }

void WebPlatform::Listen() {
  emscripten_set_mousedown_callback(kCanvas, this, EM_TRUE, OnMouseDown);
  // A button let go outside the page still ends the press.
  emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, OnMouseUp);
  // On the window as well, so a drag that leaves the canvas is still followed.
  emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, OnMouseMove);
  // The canvas is enough for touches: the browser keeps sending a touch's events to the element it
  // began on.
  emscripten_set_touchstart_callback(kCanvas, this, EM_TRUE, OnTouch);
  emscripten_set_touchmove_callback(kCanvas, this, EM_TRUE, OnTouch);
  emscripten_set_touchend_callback(kCanvas, this, EM_TRUE, OnTouch);
  emscripten_set_touchcancel_callback(kCanvas, this, EM_TRUE, OnTouch);
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, OnKey);
  emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, OnKey);
  emscripten_set_visibilitychange_callback(this, EM_TRUE, OnVisibility);
  emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, OnBlur);
}

void WebPlatform::Start(std::function<bool(float dt)> frame, std::function<void(eng::DrawList&)> draw,
                        bool wholeFrames) {
  wholeFrames_ = wholeFrames;
  frame_ = std::move(frame);
  draw_ = std::move(draw);
  list_.Reserve(4096, 16384, 8192);
  // CountSecond stores at most this many values and clear keeps the capacity, so the statistics do
  // not allocate in the middle of a frame.
  secondWork_.reserve(kSecondFrames);
  secondDraw_.reserve(kSecondFrames);
  secondPut_.reserve(kSecondFrames);
  Listen();
  // Visibility ignores an event that does not change hidden_, so a page opened in a background tab
  // must start as hidden, or its first return would go unnoticed.
  hidden_ = emscripten_run_script_int("document.hidden ? 1 : 0") != 0;
  running_ = true;
  lastFrame_ = wholeFrames_ ? 0 : Now();
  // The clock starts at the first animation frame, which then runs the first step (the title): a
  // frame's time is when the browser began it, which can lie before now.
  if (wholeFrames_)
    logic_.Start(lastFrame_);
  else
    restartClock_ = true;
  emscripten_request_animation_frame_loop(OnAnimationFrame, this);
}

EM_BOOL WebPlatform::OnAnimationFrame(double ms, void* self) { return Of(self).AnimationFrame(ms / 1000.0) ? EM_TRUE : EM_FALSE; }

bool WebPlatform::AnimationFrame(double shownAt) {
  // With whole frames the time comes from the frames drawn so far: the first runs at 0 s, the one
  // after 60 frames at 1 s. EventTime stamps input with the same clock.
  const double seconds = wholeFrames_ ? static_cast<double>(stats_.frames) * (1.0 / 60.0) : shownAt;
  lastFrame_ = seconds;
  // Checked before any work, so a Stop called between two frames ends the loop without another
  // step or drawing.
  if (stop_) {
    running_ = false;
    return false;
  }
  // Back from hidden: the clock goes on from now; the time away is not played.
  if (restartClock_) {
    restartClock_ = false;
    logic_.Start(seconds);
  }
  const double workStart = Now();
  // Comes before the steps, so input queued here can still be delivered in this frame.
  if (before_) before_(input_, EventTime());
  bool go = true;
  // Until the first frame is on the canvas, its steps build the scene and it is drawn the first time.
  std::optional<eng::StartupPart> firstFrame;
  if (!titleShown_) firstFrame.emplace("scene");
  // May be 0; the loop is then skipped, but the frame is still laid out, drawn and put.
  const int steps = logic_.Begin(seconds);
  for (int i = 0; i < steps && go && !stop_; ++i) {
    eng::Input::BeginFrame();
    // Each step gets the input up to its own end, so events that gathered before one slow frame
    // are spread over its steps in order of time.
    input_.Deliver(logic_.StepEnd(i));
    go = frame_ ? frame_(kFixedStep) : true;
    ++stats_.steps;
  }
  if (firstFrame) {
    // The scene part is destroyed before the next is made, so the two do not overlap.
    firstFrame.reset();
    firstFrame.emplace("first frame");
  }
  Layout();
  const double drawStart = Now();
  Draw();
  const double putStart = Now();
  Put();
  const double putEnd = Now();
  ++stats_.frames;
  // The first frame is the first with the game in it: one drawn after a step of its logic.
  if (!titleShown_ && stats_.steps > 0) {
    titleShown_ = true;
    // Ended here, before StartupSummary is asked for the times.
    firstFrame.reset();
    eng::Log::Info(kFirstFrameLine);
    if (const std::string times = eng::StartupSummary(); !times.empty()) eng::Log::Info(std::string(kStartupLine) + times);
    ringsip_page_shown();
  }
  // The work figure spans everything from before_ to the end of Put; the steps and Layout show up
  // in it but not in the draw or put figures.
  if (options_.statsLines) CountSecond(steps, putEnd - workStart, putStart - drawStart, putEnd - putStart);
  // Tested after Put, so the state left by the last step still reaches the canvas.
  if (!go || stop_) {
    running_ = false;
    return false;
  }
  return true;
}

void WebPlatform::CountSecond(int steps, double work, double draw, double put) {
  const double now = Now();
  // The -1 it starts with marks that no second has begun; the first frame counted begins one.
  if (secondStart_ < 0) secondStart_ = now;
  ++secondFrames_;
  secondSteps_ += steps;
  secondMost_ = std::max(secondMost_, steps);
  // Frames past the limit still count in secondFrames_ but no longer enter the medians.
  if (secondWork_.size() < kSecondFrames) {
    secondWork_.push_back(work);
    secondDraw_.push_back(draw);
    secondPut_.push_back(put);
  }
  if (now - secondStart_ < 1.0) return;
  // Reorders the vector and takes the upper middle of an even count: 1, 2, 3 and 4 ms give 3. The
  // vector must not be empty, and it is not, since this frame's value was stored above.
  const auto median = [](std::vector<double>& v) {
    std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
    return v[v.size() / 2] * 1000.0;
  };
  char line[240];
  std::snprintf(line, sizeof line,
                "ringsip: second frames=%d steps=%d most=%d work_ms=%.3f draw_ms=%.3f put_ms=%.3f memory=%zu used=%zu",
                secondFrames_, secondSteps_, secondMost_, median(secondWork_), median(secondDraw_), median(secondPut_),
                emscripten_get_heap_size(), static_cast<size_t>(mallinfo().uordblks));
  eng::Log::Info(line);
  // Counted from now, not from the old start plus one second, so a long pause gives one line and
  // not a run of them.
  secondStart_ = now;
  secondFrames_ = secondSteps_ = secondMost_ = 0;
  secondWork_.clear();
  secondDraw_.clear();
  secondPut_.clear();
}

// Asks the page for its size on every frame, so no resize event is needed, and returns early while
// nothing has changed. The first call always goes through, because barsPainted_ is still false.
void WebPlatform::Layout() {
  double cssW = 0, cssH = 0, ratio = 1;
  ringsip_page_size(&cssW, &cssH, &ratio);
  // At least 1, which keeps the division for pxPerCss_ valid.
  cssW = std::max(1.0, cssW);
  cssH = std::max(1.0, cssH);
  ratio = ratio > 0 ? ratio : 1;
  if (cssW == cssW_ && cssH == cssH_ && ratio == ratio_ && barsPainted_) return;
  cssW_ = cssW;
  cssH_ = cssH;
  ratio_ = ratio;
  int w = std::max(1, static_cast<int>(std::lround(cssW * ratio)));
  int h = std::max(1, static_cast<int>(std::lround(cssH * ratio)));
  soft::View v = soft::Letterbox(w, h);
  // Shrinks the buffer until a virtual pixel takes about kMaxScale pixels. A scale of 3 gives k =
  // 2/3, so a width of 2160 becomes 1440; the letterbox is then worked out again for the smaller
  // buffer.
  if (v.scale > kMaxScale) {
    const double k = kMaxScale / v.scale;
    w = std::max(1, static_cast<int>(std::lround(w * k)));
    h = std::max(1, static_cast<int>(std::lround(h * k)));
    v = soft::Letterbox(w, h);
  }
  canvasW_ = w;
  canvasH_ = h;
  // Taken from the final width, after the cap, so pointer positions match the buffer: 1440 pixels
  // over 1080 CSS pixels give 4/3.
  pxPerCss_ = w / cssW;
  view_ = v;
  renderer_.Resize(v.w, v.h);
  renderer_.SetScale(v.scale);
  // Has the raster's layout, view width by view height, so Put can use one offset for both.
  rgba_.assign(static_cast<size_t>(v.w) * v.h, 0);
  const eng::Color b = options_.bars;
  // The bar colour is packed as 0xRRGGBB: 255, 128, 0 gives 0xFF8000.
  ringsip_canvas_size(w, h, cssW, cssH, v.x, v.y, v.w, v.h, (ToByte(b.r) << 16) | (ToByte(b.g) << 8) | ToByte(b.b));
  barsPainted_ = true;
  // The next Put must send the whole view, as the written box alone could leave parts of the
  // resized canvas unfilled.
  fullPut_ = true;
}

void WebPlatform::Draw() {
  renderer_.BeginFrame();
  renderer_.Clear(eng::Color::Black());
  list_.Clear();
  if (draw_) draw_(list_);
  // Sorted once draw_ has added everything and before Render reads the list.
  list_.Sort();
  renderer_.Render(list_);
  renderer_.EndFrame();
}

void WebPlatform::Put() {
  soft::SoftRaster& raster = renderer_.raster();
  const int w = view_.w, h = view_.h;
  // Only the box of pixels the raster wrote is made into the canvas's bytes and put on it.
  soft::SoftRaster::Region r = raster.TakeWritten();
  // The region's ends are inclusive, hence the -1 here and the + 1 in the run length and the call
  // below: columns 10 to 19 are a run of 10 and are passed as 10 and 20.
  if (fullPut_) r = soft::SoftRaster::Region{0, 0, w - 1, h - 1};
  fullPut_ = false;
  // Cut to the view, so that the offsets below stay inside both buffers.
  r.x0 = std::max(r.x0, 0);
  r.y0 = std::max(r.y0, 0);
  r.x1 = std::min(r.x1, w - 1);
  r.y1 = std::min(r.y1, h - 1);
  if (r.empty()) return;
  const uint32_t* px = raster.pixels();
  for (int y = r.y0; y <= r.y1; ++y) {
    const size_t at = static_cast<size_t>(y) * w + r.x0;
    CanvasPixels(px + at, rgba_.data() + at, r.x1 - r.x0 + 1);
  }
  stats_.rowsPut += r.y1 - r.y0 + 1;
  ringsip_canvas_put(reinterpret_cast<const uint8_t*>(rgba_.data()), view_.x, view_.y, w, h, r.x0, r.y0, r.x1 + 1,
                     r.y1 + 1);
}

// ---------------- input ----------------

void WebPlatform::ReleaseHeld() {
  input_.ReleaseAll(EventTime());
  // With the flags cleared, the real release that may follow finds nothing held and is ignored, so
  // no press ends twice.
  mouseDown_ = touchDown_ = false;
}

// Down and up carry the same time, so the key is never left held.
void WebPlatform::PressPause() {
  const double now = EventTime();
  input_.KeyDown(eng::KeyCode::Pause, now);
  input_.KeyUp(eng::KeyCode::Pause, now);
}

void WebPlatform::MouseButton(bool down, int button, double cssX, double cssY) {
  if (button != 0) return;
  const eng::Vec2 p = soft::MouseToVirtual(view_, DeviceX(cssX), DeviceY(cssY));
  if (down) {
    // There is one pointer: a press is dropped while a finger or the mouse already holds it.
    if (touchDown_ || mouseDown_) return;
    mouseDown_ = true;
    input_.PointerDown(p, EventTime());
  } else {
    // The whole window is listened to, so releases also arrive for presses that did not begin on
    // the canvas.
    if (!mouseDown_) return;
    mouseDown_ = false;
    input_.PointerUp(p, EventTime());
  }
}

void WebPlatform::MouseMove(double cssX, double cssY) {
  // Otherwise the mouse would pull the finger's pointer away.
  if (touchDown_) return;
  input_.PointerMove(soft::MouseToVirtual(view_, DeviceX(cssX), DeviceY(cssY)), EventTime());
}

void WebPlatform::Touches(int type, const int* ids, const double* cssX, const double* cssY, const bool* changed,
                          int n) {
  const double now = EventTime();
  for (int i = 0; i < n; ++i) {
    // The event also lists fingers that are down but did not cause it.
    if (!changed[i]) continue;
    const eng::Vec2 p = soft::FingerToVirtual(view_, DeviceX(cssX[i]), DeviceY(cssY[i]));
    if (type == EMSCRIPTEN_EVENT_TOUCHSTART) {
      // The first finger holds; the others are left out while it is down.
      if (touchDown_ || mouseDown_) continue;
      touchDown_ = true;
      touchId_ = ids[i];
      input_.PointerDown(p, now);
    } else if (touchDown_ && ids[i] == touchId_) {
      if (type == EMSCRIPTEN_EVENT_TOUCHMOVE) {
        input_.PointerMove(p, now);
      } else {
        touchDown_ = false;
        input_.PointerUp(p, now);
      }
    }
  }
}

bool WebPlatform::Key(bool down, const char* code, const char* key) {
  eng::KeyCode k;
  // A null text counts as empty and matches no key.
  if (!KeyOf(code ? code : "", key ? key : "", k)) return false;
  if (down)
    input_.KeyDown(k, EventTime());
  else
    input_.KeyUp(k, EventTime());
  return true;
}

void WebPlatform::Away() {
  // Held input is let go first, so the pause press comes after the releases in the queue.
  ReleaseHeld();
  // Away from the page, play stops as the pause key stops it.
  if (options_.pauseWhenAway) PressPause();
}

void WebPlatform::Visibility(bool hidden) {
  if (hidden == hidden_) return;
  hidden_ = hidden;
  if (hidden) {
    Away();
  } else {
    ++stats_.awayReturns;
    // Not needed with whole frames: that clock counts drawn frames, so time away leaves no gap in
    // it.
    restartClock_ = !wholeFrames_;
  }
}

void WebPlatform::Blur() { Away(); }

}  // namespace ringsip::web
