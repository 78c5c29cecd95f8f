// Nothing is drawn outside the game's area: in a window of another shape than the game's the
// bars beside (or above and below) it keep the bar colour, whatever reaches past its edges (the
// play field's glow, shapes that stick out), on both renderers and at any window size.
#ifdef RINGSIP_HAVE_SDL
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "engine/Draw.h"
#include "kit/PictureBook.h"
#include "sdl_test_support.h"
#include "window_run.h"

using eng::Color;
using eng::DrawList;
using eng::DrawSpace;
using eng::Vec2;
using sdltest::Pixels;
using sdltest::Rgb;

namespace {

constexpr int kW = ringsip::sdl::kVirtualW, kH = ringsip::sdl::kVirtualH;

struct WindowSize {
  const char* name;
  int w, h;
};

constexpr WindowSize kSizes[] = {
    {"landscape", 1280, 720}, {"square", 800, 800}, {"portrait", 500, 1200}, {"tiny", 300, 480},
    {"wide strip", 1600, 480},
};

// Every primitive, each reaching well past the game's area on some side.
void ShapesPastTheEdges(DrawList& l) {
  const Color warm = Color::Hex(0xFFB627);
  l.Circle(DrawSpace::Interface, 0, {-40, 640}, 200, warm);
  l.Circle(DrawSpace::Interface, 0, {760, 300}, 150, Color{0.6f, 0.6f, 0.2f, 1}, Color::Clear(), 0,
           eng::BlendMode::Additive);
  l.Sector(DrawSpace::Interface, 0, {360, 640}, 300, 900, 0, 360, Color{0.4f, 0.3f, 1, 0.5f});
  l.RoundRect(DrawSpace::Interface, 1, {360, -20}, {900, 120}, 30, warm, Color::White(), 4, 10);
  const Vec2 line[] = {{-200, 1200}, {360, 1100}, {950, 1300}};
  l.Polyline(DrawSpace::Interface, 1, line, 3, 40, Color::White());
  const Vec2 tri[] = {{700, 900}, {1100, 1000}, {700, 1500}};
  l.Polygon(DrawSpace::Interface, 1, tri, 3, Color::Hex(0x3DDCFF));
  l.Text(DrawSpace::Interface, 2, {720, 200}, "Ringsip Ringsip", 96, Color::White());
  l.Picture(DrawSpace::Interface, 2, {0, 1280}, 1, 300, Color::White());
}

// The whole output, bars included: SDL reads only within the letter-boxed view while the
// renderer has its logical size, so that is set aside for the read.
struct WholeOutput : Pixels {
  explicit WholeOutput(SDL_Renderer* r) : Pixels((Unbox(r), r)) { SDL_RenderSetLogicalSize(r, kW, kH); }
  static void Unbox(SDL_Renderer* r) {
    SDL_RenderSetLogicalSize(r, 0, 0);
    SDL_RenderSetViewport(r, nullptr);
  }
};

// The pixels outside the game's area that are not the bar colour (black), as "x,y (r,g,b)", the
// first few; the row or column next to the area may blend with it.
std::string PaintedBars(const Pixels& px, int* count) {
  const double scale = std::min(px.w() / static_cast<double>(kW), px.h() / static_cast<double>(kH));
  const int vw = static_cast<int>(std::lround(kW * scale)), vh = static_cast<int>(std::lround(kH * scale));
  const int x0 = (px.w() - vw) / 2, y0 = (px.h() - vh) / 2;
  std::string first;
  *count = 0;
  for (int y = 0; y < px.h(); ++y)
    for (int x = 0; x < px.w(); ++x) {
      const bool inside = x >= x0 - 1 && x <= x0 + vw && y >= y0 - 1 && y <= y0 + vh;
      const Rgb c = px.At(x, y);
      if (inside || (c.r == 0 && c.g == 0 && c.b == 0)) continue;
      if (++*count <= 4)
        first += std::to_string(x) + "," + std::to_string(y) + " (" + std::to_string(c.r) + "," +
                 std::to_string(c.g) + "," + std::to_string(c.b) + ") ";
    }
  return first;
}

class WindowBarsTest : public ::testing::TestWithParam<bool> {
 protected:
  // One frame of `draw` in a fresh window of each size; the bars must stay black.
  void ExpectCleanBars(const std::function<void(ringsip::sdl::SdlPlatform&, DrawList&)>& draw) {
    const bool software = GetParam();
    for (const WindowSize& s : kSizes) {
      SCOPED_TRACE(std::string(s.name) + " " + std::to_string(s.w) + " x " + std::to_string(s.h));
      auto platform = sdltest::MakeOffscreen(s.w, s.h, software);
      if (!platform) GTEST_SKIP() << "SDL cannot start even with the offscreen video driver";
      if (platform->software() != software) GTEST_SKIP() << "no accelerated renderer offscreen here";
      platform->renderer().SetPicturePainter([](int id, DrawList& out) {
        kit::DrawPicture(out, id - 1, DrawSpace::Interface, 0, eng::Affine2{}, Color::White());
      });
      // Twice: the CPU's second frame redraws only what changed, and must keep to the area too.
      for (int frame = 0; frame < 2; ++frame) {
        platform->RenderFrame([&](DrawList& l) { draw(*platform, l); });
        WholeOutput px(platform->sdlRenderer());
        ASSERT_TRUE(px.ok());
        ASSERT_EQ(px.w(), s.w);
        int painted = 0;
        const std::string where = PaintedBars(px, &painted);
        EXPECT_EQ(painted, 0) << "frame " << frame << ": painted bar pixels, e.g. " << where;
        platform->Present();
      }
    }
  }
};

INSTANTIATE_TEST_SUITE_P(Renderers, WindowBarsTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "software" : "accelerated"; });

TEST_P(WindowBarsTest, ShapesThatReachPastTheGameStayInsideIt) {
  ExpectCleanBars([](ringsip::sdl::SdlPlatform& p, DrawList& l) {
    p.renderer().FillVerticalGradient(Color::Hex(0x1B1640), Color::Hex(0x3A2C6E));
    ShapesPastTheEdges(l);
  });
}

TEST_P(WindowBarsTest, PlayWithTheFieldsGlowStaysInsideTheGame) {
  windowrun::ScriptRun run(60);
  ASSERT_TRUE(run.ok);
  ASSERT_EQ(run.Script("tap title.play\nwait 1.5\n"), 0);
  eng::Scene& scene = run.runner->scene();
  ExpectCleanBars([&](ringsip::sdl::SdlPlatform& p, DrawList& l) {
    p.renderer().FillVerticalGradient(Color::Hex(0x1B1640), Color::Hex(0x3A2C6E));
    eng::CollectDrawList(scene, l);
  });
}

}  // namespace
#endif  // RINGSIP_HAVE_SDL
