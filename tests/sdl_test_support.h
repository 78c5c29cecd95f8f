/*
 * Starts the SDL platform without a visible window or sound and hands it to tests through a
 * fixture, which resets the global input state before and after each one. A drawn frame is read
 * back from the platform's renderer into a plain byte buffer, where single pixels can be compared.
 */
#pragma once
// A hidden 720 x 1280 window on SDL's offscreen video driver, for the desktop back end's tests.
#ifdef RINGSIP_HAVE_SDL
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "engine/Input.h"
#include "platform/sdl/SdlPlatform.h"

namespace sdltest {

struct Rgb {
  int r = 0, g = 0, b = 0;
};

// Returns null when Init fails. The driver variable is set first because SDL reads it when video
// starts.
inline std::unique_ptr<ringsip::sdl::SdlPlatform> MakeOffscreen(int w = 0, int h = 0, bool software = true) {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  ringsip::sdl::SdlOptions o;
  o.headlessVideo = true;
  o.audio = false;
  o.renderer = software ? ringsip::sdl::RendererChoice::Software : ringsip::sdl::RendererChoice::Accelerated;
  o.windowW = w;
  o.windowH = h;
  auto p = std::make_unique<ringsip::sdl::SdlPlatform>(o);
  if (!p->Init()) return nullptr;
  return p;
}

// The rendered, not yet presented, output as RGB rows.
class Pixels {
 public:
  explicit Pixels(SDL_Renderer* r) {
    SDL_GetRendererOutputSize(r, &w_, &h_);
    // Rows are packed without padding: in a picture 10 wide, pixel (2, 1) starts at byte (1 * 10 +
    // 2) * 3 = 36.
    data_.assign(static_cast<size_t>(w_) * h_ * 3, 0);
    SDL_Rect all{0, 0, w_, h_};
    ok_ = SDL_RenderReadPixels(r, &all, SDL_PIXELFORMAT_RGB24, data_.data(), w_ * 3) == 0;
  }
  bool ok() const { return ok_; }
  Rgb At(int x, int y) const {
    const uint8_t* p = &data_[(static_cast<size_t>(y) * w_ + x) * 3];
    return {p[0], p[1], p[2]};
  }
  int w() const { return w_; }
  int h() const { return h_; }

 private:
  int w_ = 0, h_ = 0;
  bool ok_ = false;
  std::vector<uint8_t> data_;
};

class OffscreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    eng::Input::Reset();
    platform = MakeOffscreen();
    // A skip in SetUp keeps the test body from running, so bodies can use platform without a null
    // check.
    if (!platform) GTEST_SKIP() << "SDL cannot start even with the offscreen video driver";
  }
  void TearDown() override {
    platform.reset();
    eng::Input::Reset();
  }
  std::unique_ptr<ringsip::sdl::SdlPlatform> platform;
};

}  // namespace sdltest
#endif
