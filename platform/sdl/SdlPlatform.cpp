#include "platform/sdl/SdlPlatform.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <thread>
#include <chrono>

#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/StartupTimes.h"
#include "kit/Label.h"
#include "platform/sdl/PngFile.h"

namespace ringsip::sdl {

namespace {

// Time a frame gives to making ahead what later frames will need, once the first is on screen.
constexpr double kPrepareSeconds = 0.0015;
constexpr int kMinWindowW = kMinPlaceW, kMinWindowH = kMinPlaceH;
constexpr float kDisplayShare = 0.85f;

void PrintLine(const std::string& line) {
  std::fputs(line.c_str(), stderr);
  std::fputc('\n', stderr);
  std::fflush(stderr);
}

bool HasEnv(const char* name) {
  const char* v = std::getenv(name);
  return v && *v;
}

// A GPU the GL library could draw on shows as a render node.
bool HasRenderNode() {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ec))
    if (entry.path().filename().string().rfind("renderD", 0) == 0) return true;
  return false;
}

bool KeyOf(SDL_Keycode sym, eng::KeyCode& out) {
  switch (sym) {
    case SDLK_SPACE: out = eng::KeyCode::Space; return true;
    case SDLK_RETURN:
    case SDLK_RETURN2:
    case SDLK_KP_ENTER: out = eng::KeyCode::Enter; return true;
    case SDLK_ESCAPE:
    case SDLK_AC_BACK: out = eng::KeyCode::Back; return true;
    case SDLK_UP: out = eng::KeyCode::Up; return true;
    case SDLK_DOWN: out = eng::KeyCode::Down; return true;
    case SDLK_LEFT: out = eng::KeyCode::Left; return true;
    case SDLK_RIGHT: out = eng::KeyCode::Right; return true;
    case SDLK_TAB: out = eng::KeyCode::Tab; return true;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT: out = eng::KeyCode::Shift; return true;
    case SDLK_p:
    case SDLK_PAUSE: out = eng::KeyCode::Pause; return true;
    default: return false;
  }
}
}  // namespace

SdlPlatform::SdlPlatform(SdlOptions options) : options_(std::move(options)) {}

SdlPlatform::~SdlPlatform() {
  if (device_ && &eng::Device::Backend() == device_.get()) eng::Device::Use(previousDevice_);
  if (measureInstalled_) kit::SetTextMeasure({});
  audio_.Close();
  renderer_.reset();
  text_.reset();
  if (sdl_) SDL_DestroyRenderer(sdl_);
  if (window_) SDL_DestroyWindow(window_);
  if (videoUp_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

bool SdlPlatform::Init() {
  if (window_) return true;
  std::optional<eng::StartupPart> part(std::in_place, "window");
  // Room for the busiest frames, so that a frame of play never grows the list.
  list_.Reserve(4096, 32768, 8192);
  if (options_.text.fontFile.empty() || options_.text.digitFontFile.empty()) PrefetchFonts();
  // The offscreen driver is asked for explicitly. Otherwise a display is needed: SDL would fall
  // back to its offscreen driver on its own and run the game in a window nobody sees.
  const char* envDriver = std::getenv("SDL_VIDEODRIVER");
  const bool driverAsked = envDriver && *envDriver;
  if (options_.headlessVideo) {
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
  } else if (driverAsked) {
    SDL_ResetHint(SDL_HINT_VIDEODRIVER);
  } else {
    const bool x11 = HasEnv("DISPLAY"), wayland = HasEnv("WAYLAND_DISPLAY");
    if (!x11 && !wayland) {
      PrintLine(kNoDisplayMessage);
      return false;
    }
    if (wayland)
      SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    else
      SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "x11", SDL_HINT_OVERRIDE);
  }
  // Touch arrives as touch; the mouse events SDL would make from it are dropped below anyway.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "0");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    if (options_.headlessVideo)
      PrintLine(std::string("ringsip: cannot start the offscreen video driver: ") + SDL_GetError());
    else
      PrintLine(kNoDisplayMessage);
    return false;
  }
  videoUp_ = true;
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!options_.headlessVideo && !driverAsked && driver &&
      (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0)) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    videoUp_ = false;
    PrintLine(kNoDisplayMessage);
    return false;
  }

  int w = options_.windowW, h = options_.windowH;
  int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
  bool maximised = false;
  if (w <= 0 || h <= 0) {
    if (const auto kept = KeptPlace()) {
      x = kept->x;
      y = kept->y;
      w = kept->w;
      h = kept->h;
      maximised = kept->maximised;
    }
  }
  if (w <= 0 || h <= 0) {
    if (options_.headlessVideo) {
      w = kVirtualW;
      h = kVirtualH;
    } else {
      SDL_Rect usable{0, 0, 0, 0};
      int dh = SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.h > 0 ? usable.h : 1024;
      h = std::max(kMinWindowH, static_cast<int>(dh * kDisplayShare));
      w = std::max(kMinWindowW, static_cast<int>(std::lround(h * static_cast<double>(kVirtualW) / kVirtualH)));
    }
  }
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  flags |= options_.headlessVideo ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
  if (maximised) flags |= SDL_WINDOW_MAXIMIZED;
  window_ = SDL_CreateWindow(options_.title.c_str(), x, y, w, h, flags);
  if (!window_) {
    PrintLine(std::string("ringsip: cannot open a window: ") + SDL_GetError());
    return false;
  }
  SDL_SetWindowMinimumSize(window_, kMinWindowW, kMinWindowH);
  // A window manager may put the frame, not the inside, where the window was asked to open: the
  // first move tells (PutInsideWhereAsked; for a window opened maximised, the first once restored).
  if (x != SDL_WINDOWPOS_CENTERED) askedAt_ = SDL_Point{x, y};
  // The place a maximised window goes back to is the one it was opened at.
  normal_ = {x, y, w, h, false};
  if (!maximised) NoteNormalPlace();

  bool software = options_.renderer == RendererChoice::Software;
  if (options_.renderer == RendererChoice::Automatic) software = options_.headlessVideo || !HasRenderNode();
  if (!software)
    sdl_ = SDL_CreateRenderer(window_, -1,
                              SDL_RENDERER_ACCELERATED | (options_.headlessVideo ? 0 : SDL_RENDERER_PRESENTVSYNC));
  // The software renderer draws into the window's own framebuffer; left to itself SDL may put
  // that framebuffer behind a GL texture (the offscreen driver does), about 10 ms a frame.
  if (!sdl_) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (!sdl_) sdl_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  if (!sdl_) {
    PrintLine(std::string("ringsip: cannot draw into the window: ") + SDL_GetError());
    SDL_DestroyWindow(window_);
    window_ = nullptr;
    return false;
  }
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(sdl_, &info) == 0) {
    vsync_ = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
    software_ = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
  }
  SDL_RenderSetLogicalSize(sdl_, kVirtualW, kVirtualH);

  // The renderer first: the font lookup is still running meanwhile.
  renderer_ = std::make_unique<SdlRenderer>(sdl_, nullptr);
  part.reset();
  part.emplace("fonts");
  text_ = std::make_unique<TextCache>(sdl_, options_.text);
  renderer_->SetTextCache(text_.get());

  // Labels fit their text with the real font from now on.
  TextCache* text = text_.get();
  kit::SetTextMeasure([text](std::string_view t, float sizePx) { return text->Measure(t, sizePx).x; });
  measureInstalled_ = true;

  device_ = std::make_shared<SdlDevice>();
  previousDevice_ = eng::Device::Use(device_);
  device_->SetScreenNeverSleep(true);
  eng::Input::Reset();
  return true;
}

std::optional<WindowPlace> SdlPlatform::KeptPlace() {
  if (options_.placeFile.empty() || options_.headlessVideo) return std::nullopt;
  std::string problem;
  const auto place = ReadWindowPlace(options_.placeFile, &problem);
  if (!place) {
    if (!problem.empty())
      placeNote_ = "Window size and place in " + options_.placeFile + " not used (" + problem +
                   "): the window opens at its default size and place";
    return std::nullopt;
  }
  std::vector<DisplayArea> displays;
  for (int i = 0, n = SDL_GetNumVideoDisplays(); i < n; ++i) {
    SDL_Rect r{};
    if (SDL_GetDisplayBounds(i, &r) == 0) displays.push_back({r.x, r.y, r.w, r.h});
  }
  if (!OnSomeDisplay(*place, displays)) {
    placeNote_ = "Window place in " + options_.placeFile +
                 " is off every display: the window opens at its default size and place";
    return std::nullopt;
  }
  return place;
}

bool SdlPlatform::PutInsideWhereAsked(int x, int y) {
  if (!askedAt_ || (SDL_GetWindowFlags(window_) & (SDL_WINDOW_MAXIMIZED | SDL_WINDOW_MINIMIZED))) return false;
  const SDL_Point asked = *askedAt_;
  askedAt_.reset();
  int top = 0, left = 0, bottom = 0, right = 0;
  if (SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right) != 0 || (top == 0 && left == 0)) return false;
  if (x != asked.x + left || y != asked.y + top) return false;
  // Moved by exactly its frame: the inside goes where it was asked to be.
  SDL_SetWindowPosition(window_, asked.x, asked.y);
  return true;
}

void SdlPlatform::NoteNormalPlace() {
  if (!window_) return;
  const Uint32 flags = SDL_GetWindowFlags(window_);
  if (flags & (SDL_WINDOW_MAXIMIZED | SDL_WINDOW_MINIMIZED | SDL_WINDOW_FULLSCREEN)) return;
  SDL_GetWindowPosition(window_, &normal_.x, &normal_.y);
  SDL_GetWindowSize(window_, &normal_.w, &normal_.h);
}

WindowPlace SdlPlatform::Place() {
  NoteNormalPlace();
  WindowPlace p = normal_;
  p.maximised = window_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_MAXIMIZED) != 0;
  return p;
}

bool SdlPlatform::SavePlace() {
  if (options_.placeFile.empty() || options_.headlessVideo || !window_) return false;
  std::string error;
  if (WriteWindowPlace(options_.placeFile, Place(), &error)) return true;
  eng::Log::Warning("Cannot keep the window's size and place in " + options_.placeFile + ": " + error);
  return false;
}

bool SdlPlatform::quitRequested() const { return quit_ || (device_ && device_->quitRequested()); }

void SdlPlatform::ReleaseHeld() {
  input_.ReleaseAll(arrived_);
  mouseDown_ = fingerDown_ = false;
}

void SdlPlatform::PressPause() {
  input_.KeyDown(eng::KeyCode::Pause, arrived_);
  input_.KeyUp(eng::KeyCode::Pause, arrived_);
}

void SdlPlatform::HandleEvent(const SDL_Event& e) {
  // Mouse and finger positions arrive in logical (virtual screen) units: the renderer converts
  // them while a logical size is set.
  switch (e.type) {
    case SDL_QUIT: quit_ = true; break;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_CLOSE) quit_ = true;
      if (e.window.event == SDL_WINDOWEVENT_MOVED && PutInsideWhereAsked(e.window.data1, e.window.data2)) break;
      if (e.window.event == SDL_WINDOWEVENT_MOVED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) NoteNormalPlace();
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST || e.window.event == SDL_WINDOWEVENT_MINIMIZED) {
        ReleaseHeld();
        // Away from the window, play stops as the pause key stops it.
        if (options_.pauseWhenAway) PressPause();
      }
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      eng::KeyCode k;
      if (!KeyOf(e.key.keysym.sym, k)) break;
      if (e.type == SDL_KEYDOWN)
        input_.KeyDown(k, arrived_);
      else
        input_.KeyUp(k, arrived_);
      break;
    }
    case SDL_MOUSEBUTTONDOWN:
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || fingerDown_) break;
      mouseDown_ = true;
      input_.PointerDown({static_cast<float>(e.button.x), static_cast<float>(e.button.y)}, arrived_);
      break;
    case SDL_MOUSEBUTTONUP:
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || !mouseDown_) break;
      mouseDown_ = false;
      input_.PointerUp({static_cast<float>(e.button.x), static_cast<float>(e.button.y)}, arrived_);
      break;
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID || fingerDown_) break;
      input_.PointerMove({static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)}, arrived_);
      break;
    case SDL_FINGERDOWN:
      if (fingerDown_ || mouseDown_) break;
      fingerDown_ = true;
      finger_ = e.tfinger.fingerId;
      input_.PointerDown({e.tfinger.x * (kVirtualW - 1), e.tfinger.y * (kVirtualH - 1)}, arrived_);
      break;
    case SDL_FINGERMOTION:
      if (!fingerDown_ || e.tfinger.fingerId != finger_) break;
      input_.PointerMove({e.tfinger.x * (kVirtualW - 1), e.tfinger.y * (kVirtualH - 1)}, arrived_);
      break;
    case SDL_FINGERUP:
      if (!fingerDown_ || e.tfinger.fingerId != finger_) break;
      fingerDown_ = false;
      input_.PointerUp({e.tfinger.x * (kVirtualW - 1), e.tfinger.y * (kVirtualH - 1)}, arrived_);
      break;
    default: break;
  }
}

double SdlPlatform::Seconds() {
  static const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
  return static_cast<double>(SDL_GetPerformanceCounter()) / freq;
}

void SdlPlatform::PollEvents(double arrived) {
  arrived_ = arrived;
  SDL_Event e;
  while (SDL_PollEvent(&e)) HandleEvent(e);
}

bool SdlPlatform::PumpEvents() {
  eng::Input::BeginFrame();
  PollEvents(0);
  input_.DeliverAll();
  return !quitRequested();
}

double SdlPlatform::DisplayRate() const {
  if (options_.displayRate > 0) return options_.displayRate;
  if (options_.headlessVideo || !window_) return 60;
  SDL_DisplayMode mode{};
  if (SDL_GetWindowDisplayMode(window_, &mode) == 0 && mode.refresh_rate > 0) return mode.refresh_rate;
  return 60;
}

void SdlPlatform::RenderFrame(const std::function<void(eng::DrawList&)>& draw) {
  renderer_->BeginFrame(eng::Color::Black());
  list_.Clear();
  if (draw) draw(list_);
  list_.Sort();
  renderer_->Render(list_);
}

void SdlPlatform::Present() { SDL_RenderPresent(sdl_); }

bool SdlPlatform::Screenshot(const std::string& path) {
  if (!sdl_) return false;
  int ow = 0, oh = 0;
  if (SDL_GetRendererOutputSize(sdl_, &ow, &oh) != 0 || ow <= 0 || oh <= 0) return false;
  SDL_Surface* full = SDL_CreateRGBSurfaceWithFormat(0, ow, oh, 24, SDL_PIXELFORMAT_RGB24);
  if (!full) return false;
  SDL_FillRect(full, nullptr, 0);
  // The whole output as the rectangle: while the renderer keeps its logical size, what is read is
  // its overlap with the letter-boxed view; the whole window is read with that set aside.
  if (options_.screenshotWhole) {
    SDL_RenderSetLogicalSize(sdl_, 0, 0);
    SDL_RenderSetViewport(sdl_, nullptr);
  }
  SDL_Rect all{0, 0, ow, oh};
  bool ok = SDL_RenderReadPixels(sdl_, &all, SDL_PIXELFORMAT_RGB24, full->pixels, full->pitch) == 0;
  if (options_.screenshotWhole) SDL_RenderSetLogicalSize(sdl_, kVirtualW, kVirtualH);
  SDL_Surface* shot = full;
  if (ok && !options_.screenshotWhole) {
    float sx = 1, sy = 1;
    SDL_RenderGetScale(sdl_, &sx, &sy);
    SDL_Rect view;
    view.w = std::min(ow, static_cast<int>(std::lround(kVirtualW * sx)));
    view.h = std::min(oh, static_cast<int>(std::lround(kVirtualH * sy)));
    view.x = (ow - view.w) / 2;
    view.y = (oh - view.h) / 2;
    if (view.w > 0 && view.h > 0 && (view.w != ow || view.h != oh)) {
      shot = SDL_CreateRGBSurfaceWithFormat(0, view.w, view.h, 24, SDL_PIXELFORMAT_RGB24);
      if (shot) SDL_BlitSurface(full, &view, shot, nullptr);
      else shot = full;
    }
  }
  std::string why = ok ? std::string() : std::string(SDL_GetError());
  if (ok) ok = WritePng(path, shot->pixels, shot->w, shot->h, shot->pitch, PngPixels::Rgb, &why);
  if (ok)
    eng::Log::Info("ringsip: screenshot saved to " + path);
  else
    eng::Log::Warning("ringsip: cannot save the screenshot " + path + ": " + why);
  if (shot != full) SDL_FreeSurface(shot);
  SDL_FreeSurface(full);
  return ok;
}

int SdlPlatform::RunLoop(const std::function<bool(float dt)>& frame,
                         const std::function<void(eng::DrawList&)>& draw) {
  if (!window_) return 1;
  const double interval = 1.0 / DisplayRate();
  // Offscreen, the clock is the frame count: every run gives the same frames, at full speed.
  int64_t shown = 0;
  const auto now = [&] { return options_.headlessVideo ? static_cast<double>(shown) * interval : Seconds(); };
  eng::LogicClock logic;
  eng::FramePacer pacer(interval);
  const LoopStats before = stats_;
  const double began = Seconds();
  double polled = now();
  logic.Start(polled);
  input_.Clear();
  const bool shotPending = !options_.screenshotPath.empty();
  // In a window a frame drawn on the CPU fits a display interval on one core many times over:
  // helper threads would only add the cost of waking them. They join in when drawing takes more
  // than half an interval. The first frame, drawn whole, has them: it is on screen sooner.
  const bool helpersWhenSlow = !options_.headlessVideo && renderer_->softwarePath();
  bool shownOne = false;  // this loop has presented a frame
  double drawing = 0;  // seconds a frame's drawing takes, smoothed
  int code = 0;
  // Each line is written into a buffer of its own, so that a frame costs no write of its own.
  FILE* presentTimes = presentTimesFile_.empty() ? nullptr : std::fopen(presentTimesFile_.c_str(), "w");
  std::unique_ptr<char[]> presentBuffer;
  if (presentTimes) {
    presentBuffer = std::make_unique<char[]>(1 << 20);
    std::setvbuf(presentTimes, presentBuffer.get(), _IOFBF, 1 << 20);
  } else if (!presentTimesFile_.empty()) {
    eng::Log::Warning("ringsip: cannot write the present times to " + presentTimesFile_);
  }
  for (;;) {
    // What arrived since the last frame is stamped with that frame's time: it came after it.
    const double frameTime = now();
    PollEvents(polled);
    polled = frameTime;
    if (quitRequested()) break;

    bool go = true;
    // Until the first frame is on screen, its steps build the scene and it is drawn the first time.
    std::optional<eng::StartupPart> firstFrame;
    if (!presented_) firstFrame.emplace("scene");
    const int steps = logic.Begin(frameTime);
    for (int i = 0; i < steps && go && !quitRequested(); ++i) {
      eng::Input::BeginFrame();
      input_.Deliver(logic.StepEnd(i));
      go = frame ? frame(kFixedStep) : true;
      device_->Update(kFixedStep);
      audio_.Update();
      ++stats_.steps;
    }
    const double drawStart = helpersWhenSlow ? Seconds() : 0;
    if (firstFrame) {
      firstFrame.reset();
      firstFrame.emplace("first frame");
    }
    RenderFrame(draw);
    if (helpersWhenSlow && shownOne && renderer_->softwareWorkers() == 0) {
      drawing += (Seconds() - drawStart - drawing) * 0.05;
      if (drawing > interval / 2) renderer_->SetSoftwareWorkers(SdlRenderer::DefaultSoftwareWorkers());
    }
    if (shotPending && static_cast<double>(logic.steps()) * kFixedStep + 1e-9 >= options_.screenshotAfter) {
      code = Screenshot(options_.screenshotPath) ? 0 : 1;
      Present();
      ++stats_.frames;
      break;
    }
    Present();
    if (presentTimes) std::fprintf(presentTimes, "%.3f\n", eng::SteadyMs());
    ++stats_.frames;
    ++shown;
    if (!shownOne) {
      shownOne = true;
      if (helpersWhenSlow) renderer_->SetSoftwareWorkers(0);
    }
    if (!presented_) {
      presented_ = true;
      firstFrame.reset();
      eng::Log::Info(kFirstFrameLine);
      if (const std::string times = eng::StartupSummary(); !times.empty())
        eng::Log::Info(std::string(kStartupLine) + times);
      // The sound device can take a while to open (a sound server, a busy card): the first frame
      // is on screen by then. Sources already playing are picked up by the next Update.
      if (options_.audio) audio_.Open();
    }
    if (!go || quitRequested()) break;
    // After the first frame, what later frames will need (pictures drawn in code) is made a little
    // at a time, so that a panel's first opening finds it ready.
    if (shown > 1) renderer_->PrepareAhead(kPrepareSeconds);
    if (!options_.headlessVideo) {
      const double back = Seconds();
      const double until = pacer.AfterPresent(back);
      if (until > back) {
        ++stats_.paced;
        std::this_thread::sleep_for(std::chrono::duration<double>(until - back));
      }
    }
  }
  if (presentTimes) std::fclose(presentTimes);
  if (!options_.placeFile.empty()) SavePlace();
  char line[160];
  std::snprintf(line, sizeof line, "ringsip: %lld frames presented in %.2f s, %lld logic steps, %lld paced",
                static_cast<long long>(stats_.frames - before.frames), Seconds() - began,
                static_cast<long long>(stats_.steps - before.steps), static_cast<long long>(stats_.paced - before.paced));
  eng::Log::Info(line);
  return code;
}

}  // namespace ringsip::sdl
