// The browser page draws its frames with soft::SoftRenderer into the letter-boxed view that
// soft::Letterbox gives for its canvas: the same pixels, bars included, as the desktop's software
// renderer shows in a window of that size, with the same text source.
#ifdef RINGSIP_HAVE_SDL
#include <gtest/gtest.h>

#include <string>

#include "engine/Draw.h"
#include "kit/PictureBook.h"
#include "platform/soft/Letterbox.h"
#include "platform/soft/SoftRaster.h"
#include "platform/soft/SoftRenderer.h"
#include "sdl_test_support.h"
#include "window_run.h"

namespace {

using eng::Color;
using eng::DrawList;

void PaintPictures(int id, DrawList& out) {
  kit::DrawPicture(out, id - 1, eng::DrawSpace::Interface, 0, eng::Affine2{}, Color::White());
}

// The first few pixels where the page's picture is not the window's, and how many there are.
struct Difference {
  int count = 0;
  std::string first;
};

Difference Compare(const sdltest::Pixels& window, const ringsip::soft::SoftRaster& page, const ringsip::soft::View& v) {
  Difference d;
  for (int y = 0; y < window.h(); ++y)
    for (int x = 0; x < window.w(); ++x) {
      const bool inside = x >= v.x && x < v.x + v.w && y >= v.y && y < v.y + v.h;
      const uint32_t argb = inside ? page.At(x - v.x, y - v.y) : 0xFF000000u;
      const sdltest::Rgb want = window.At(x, y);
      const int r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
      if (r == want.r && g == want.g && b == want.b) continue;
      if (++d.count <= 3)
        d.first += std::to_string(x) + "," + std::to_string(y) + " page (" + std::to_string(r) + "," +
                   std::to_string(g) + "," + std::to_string(b) + ") window (" + std::to_string(want.r) + "," +
                   std::to_string(want.g) + "," + std::to_string(want.b) + ")  ";
    }
  return d;
}

TEST(SoftPagePictureTest, ThePagesFrameIsTheDesktopWindowsAtEverySizeAndMoment) {
  struct Size {
    const char* name;
    int w, h;
  };
  // The virtual size itself, a phone at three pixels a point, landscape, square, a tiny window and
  // sizes whose scale is no round number.
  const Size sizes[] = {{"virtual", 720, 1280}, {"phone", 1170, 2532}, {"landscape", 1280, 720},
                        {"square", 800, 800},   {"tiny", 270, 480},    {"odd", 733, 1001},
                        {"tall", 720, 1301}};
  const struct Moment {
    const char* name;
    const char* script;
  } moments[] = {{"the title", "wait 0.5\n"}, {"play", "tap title.play\nwait 1.5\npress\nwait 0.5\n"}};
  for (const Moment& m : moments) {
    windowrun::ScriptRun run(60);
    ASSERT_TRUE(run.ok);
    ASSERT_EQ(run.Script(m.script), 0);
    eng::Scene& scene = run.runner->scene();
    for (const Size& s : sizes) {
      SCOPED_TRACE(std::string(m.name) + ", " + s.name + " " + std::to_string(s.w) + " x " + std::to_string(s.h));
      auto platform = sdltest::MakeOffscreen(s.w, s.h, true);
      if (!platform) GTEST_SKIP() << "SDL cannot start even with the offscreen video driver";
      platform->renderer().SetPicturePainter(PaintPictures);
      DrawList list;
      platform->RenderFrame([&](DrawList& l) {
        platform->renderer().FillVerticalGradient(Color::Hex(0x1B1640), Color::Hex(0x3A2C6E));
        eng::CollectDrawList(scene, l);
        list = l;
      });
      SDL_Renderer* r = platform->sdlRenderer();
      SDL_RenderSetLogicalSize(r, 0, 0);
      SDL_RenderSetViewport(r, nullptr);
      const sdltest::Pixels window(r);
      ASSERT_TRUE(window.ok());
      ASSERT_EQ(window.w(), s.w);

      const ringsip::soft::View v = ringsip::soft::Letterbox(s.w, s.h);
      ringsip::soft::SoftRenderer page(v.w, v.h, 0);
      page.SetScale(v.scale);
      page.SetTextSource(&platform->text());
      page.pictures().SetPainter(PaintPictures);
      page.BeginFrame();
      page.Clear(Color::Black());
      page.FillVerticalGradient(Color::Hex(0x1B1640), Color::Hex(0x3A2C6E));
      list.Sort();
      page.Render(list);
      page.EndFrame();
      EXPECT_GT(page.texts(), 0) << "the moment shows no text to compare";
      const Difference d = Compare(window, page.raster(), v);
      EXPECT_EQ(d.count, 0) << d.first;
    }
  }
}

}  // namespace
#endif  // RINGSIP_HAVE_SDL
