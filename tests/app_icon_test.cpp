// The program's icon: drawn with its transparency (corners clear, the field opaque) at every size
// the desktop asks for, and saved as a PNG that keeps it.
#ifdef RINGSIP_HAVE_SDL
#include <gtest/gtest.h>

#include <SDL_image.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "art/AppIcon.h"
#include "art/Pictures.h"
#include "engine/Draw.h"
#include "engine_temp_dir.h"
#include "platform/sdl/IconImage.h"

using eng::Color;
using eng::DrawSpace;

namespace {

struct Argb {
  int a, r, g, b;
};
// Pixels lie row by row, w to a row, with alpha in the top byte: 0xFFFFB627 comes apart as 255,
// 255, 182, 39. x and y have to lie inside the picture, as nothing checks them.
Argb At(const std::vector<uint32_t>& px, int w, int x, int y) {
  const uint32_t p = px[static_cast<size_t>(y) * w + x];
  return {static_cast<int>(p >> 24), static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF),
          static_cast<int>(p & 0xFF)};
}

// Colours are expected at full strength, not multiplied by their alpha: the half red disc reads
// red 255 with alpha 128.
TEST(TransparentPicture, EachPixelKeepsItsColourAndHowMuchItIsCovered) {
  eng::DrawList l;
  l.RoundRect(DrawSpace::Interface, 0, {8, 16}, {12, 12}, 0, Color::Hex(0x2040FF));
  l.Circle(DrawSpace::Interface, 0, {24, 16}, 6, Color{1, 0, 0, 0.5f});
  l.RoundRect(DrawSpace::Interface, 0, {40, 16}, {12, 12}, 0, Color{0, 1, 0, 0.5f});
  // Laid over the green box, this gives alpha 0.5 + 0.5 * 0.5 = 0.75, or 191. Blue holds 0.5 of
  // that 0.75 and green 0.25, hence 170 and 85.
  l.RoundRect(DrawSpace::Interface, 1, {40, 16}, {12, 12}, 0, Color{0, 0, 1, 0.5f});
  const std::vector<uint32_t> px = ringsip::sdl::DrawTransparent(l, 48, 32);
  struct Case {
    const char* what;
    int x, y;
    Argb want;
    int tol;
  } cases[] = {
      {"nothing drawn", 2, 2, {0, 0, 0, 0}, 0},
      {"an opaque box", 8, 16, {255, 0x20, 0x40, 0xFF}, 1},
      {"half a red disc", 24, 16, {128, 255, 0, 0}, 2},
      {"half blue over half green: three quarters, mostly blue", 40, 16, {191, 0, 85, 170}, 3},
  };
  // Each channel is compared within the case's own tolerance, which leaves room for rounding such
  // as 0.5 * 255 = 127.5; the untouched pixel has to be exactly 0.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Argb got = At(px, 48, c.x, c.y);
    EXPECT_NEAR(got.a, c.want.a, c.tol);
    EXPECT_NEAR(got.r, c.want.r, c.tol);
    EXPECT_NEAR(got.g, c.want.g, c.tol);
    EXPECT_NEAR(got.b, c.want.b, c.tol);
  }
}

TEST(AppIcon, ClearCornersOverAnOpaqueFieldAtEverySize) {
  ringsip::RegisterGamePictures();
  for (int size : {16, 48, 256}) {
    SCOPED_TRACE(size);
    eng::DrawList l;
    ringsip::DrawAppIcon(l, static_cast<float>(size));
    l.Sort();
    const std::vector<uint32_t> px = ringsip::sdl::DrawTransparent(l, size, size);
    // Exactly 0, so not even a faint smoothed edge may reach a corner pixel, at 16 pixels either.
    for (auto [x, y] : {std::pair{0, 0}, {size - 1, 0}, {0, size - 1}, {size - 1, size - 1}})
      EXPECT_EQ(At(px, size, x, y).a, 0) << "corner " << x << "," << y;
    // The middle of each edge is on the rounded square; the centre is the avatar.
    const int m = size / 2, in = size / 10;
    // Whole-number division puts the edge probes 1, 4 and 25 pixels in for sizes 16, 48 and 256,
    // with the middle at 8, 24 and 128.
    for (auto [x, y] : {std::pair{m, in}, {in, m}, {m, m}}) EXPECT_EQ(At(px, size, x, y).a, 255) << x << "," << y;
    // The ring's colour shows left of the avatar.
    const Argb ring = At(px, size, static_cast<int>(size * 0.155f), m);
    EXPECT_NEAR(ring.r, 0x8C, 24);
    EXPECT_NEAR(ring.g, 0x9E, 24);
    EXPECT_NEAR(ring.b, 0xFF, 24);
  }
}

// The file is read back with SDL_image instead of the program's own code, so the check covers what
// another reader gets from it.
TEST(AppIcon, SavedAsAPngThatKeepsItsTransparency) {
  engtest::TempDir dir;
  eng::DrawList l;
  l.Circle(DrawSpace::Interface, 0, {16, 16}, 10, Color::Hex(0xFFB627));
  const std::vector<uint32_t> px = ringsip::sdl::DrawTransparent(l, 32, 32);
  std::string error;
  ASSERT_TRUE(ringsip::sdl::SavePng(dir / "icon.png", px, 32, 32, &error)) << error;
  SDL_Surface* back = IMG_Load((dir / "icon.png").c_str());
  ASSERT_NE(back, nullptr) << IMG_GetError();
  // The loaded surface may have another pixel format; converting it gives the 0xAARRGGBB values
  // the checks below compare.
  SDL_Surface* argb = SDL_ConvertSurfaceFormat(back, SDL_PIXELFORMAT_ARGB8888, 0);
  ASSERT_NE(argb, nullptr);
  EXPECT_EQ(argb->w, 32);
  EXPECT_EQ(argb->h, 32);
  const auto* p = static_cast<const uint32_t*>(argb->pixels);
  EXPECT_EQ(p[0] >> 24, 0u) << "a corner stays clear";
  // pitch is the row length in bytes and may include padding, so pitch / 4 gives the step between
  // rows in pixels. The index is that of the disc's centre at (16, 16).
  EXPECT_EQ(p[16 * (argb->pitch / 4) + 16], 0xFFFFB627u);
  SDL_FreeSurface(argb);
  SDL_FreeSurface(back);
  // Saving has to report failure for a folder that does not exist, and below for a picture without
  // pixels.
  EXPECT_FALSE(ringsip::sdl::SavePng(dir / "no/folder/icon.png", px, 32, 32, &error));
  EXPECT_FALSE(ringsip::sdl::SavePng(dir / "empty.png", {}, 0, 0, &error));
}

}  // namespace
#endif  // RINGSIP_HAVE_SDL
