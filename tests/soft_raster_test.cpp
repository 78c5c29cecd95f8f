// The CPU rasteriser of the desktop back end: every primitive lands where it should, with its
// edges anti-aliased over one pixel; alpha and additive blending; culling; frames drawn in bands,
// with or without helper threads, from a kept backdrop or not, give the same picture to the bit as
// drawing each shape at once; steady frames allocate nothing; the loops that take one pixel at a
// time draw what the SSE2 loops draw.
#ifdef RINGSIP_HAVE_SDL
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "bench/support/AllocCounter.h"
#include "engine/Draw.h"
#include "platform/soft/SoftRaster.h"
#include "sdl_test_support.h"
#include "soft_raster_scenes.h"

namespace {

using eng::BlendMode;
using eng::Color;
using eng::Vec2;
using ringsip::soft::SoftRaster;

constexpr float kTurn = 2 * eng::kPi;
constexpr Color kRed{1, 0, 0, 1};
constexpr Color kGreen{0, 1, 0, 1};
constexpr Color kBlue{0, 0, 1, 1};
constexpr Color kWhite{1, 1, 1, 1};
constexpr Color kNone{0, 0, 0, 0};

struct Rgb {
  int r, g, b;
};
Rgb At(const SoftRaster& r, int x, int y) {
  const uint32_t p = r.At(x, y);
  return {static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF), static_cast<int>(p & 0xFF)};
}
std::string Str(Rgb c) { return "(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + ")"; }

// One channel's expected value: exactly, or a range (an anti-aliased edge).
struct Want {
  int lo, hi;
};
constexpr Want kZero{0, 0}, kFull{255, 255}, kHalf{100, 156};
constexpr Want Near(int v, int tol = 2) { return {v - tol, v + tol}; }
bool In(int v, Want w) { return v >= w.lo && v <= w.hi; }

struct Probe {
  const char* what;
  int x, y;
  Want r, g, b;
};

struct PrimitiveCase {
  const char* name;
  std::function<void(SoftRaster&)> draw;
  std::vector<Probe> probes;
};

// Pixel centres are at half steps: a shape centred on (100.5, 100.5) is centred on pixel (100, 100).
const Vec2 kC{100.5f, 100.5f};
// Local axes of a box turned 45 degrees.
const Vec2 kDiag{0.70710678f, 0.70710678f}, kDiagY{-0.70710678f, 0.70710678f};
Vec2 Local(Vec2 l) { return kC + kDiag * l.x + kDiagY * l.y; }

std::vector<PrimitiveCase> PrimitiveCases() {
  const uint8_t image[6] = {255, 128, 0, 64, 255, 255};
  return {
      {"disc",
       [](SoftRaster& r) { r.Annulus(kC, 0, 40, 0, kTurn, true, kRed, kNone, 0, false, false, BlendMode::Alpha); },
       {{"centre", 100, 100, kFull, kZero, kZero},
        {"one pixel inside the edge", 139, 100, kFull, kZero, kZero},
        {"centre on the edge: half covered", 140, 100, kHalf, kZero, kZero},
        {"one pixel outside", 141, 100, kZero, kZero, kZero},
        {"well outside, diagonally", 132, 132, kZero, kZero, kZero}}},
      {"disc with an outline inside its radius",
       [](SoftRaster& r) { r.Annulus(kC, 0, 40, 0, kTurn, true, kBlue, kRed, 6, false, false, BlendMode::Alpha); },
       {{"fill", 100, 100, kZero, kZero, kFull},
        {"outline band", 137, 100, kFull, kZero, kZero},
        {"where outline meets fill: both", 134, 100, kHalf, kZero, kHalf},
        {"outside", 141, 100, kZero, kZero, kZero}}},
      {"quarter ring with a rim (start 0, a quarter turn towards +y)",
       [](SoftRaster& r) {
         r.Annulus(kC, 50, 80, 0, kTurn / 4, false, kBlue, kGreen, 2, true, true, BlendMode::Alpha);
       },
       {{"body", 100 + 46, 100 + 46, kZero, kZero, kFull},
        {"rim along the outer edge", 100 + 56, 100 + 56, kZero, kFull, kZero},
        {"rim along the inner edge", 100 + 36, 100 + 36, kZero, kFull, kZero},
        {"cap line through the pixel centre: half, in the rim colour", 165, 100, kZero, kHalf, kZero},
        {"hole", 100 + 20, 100 + 20, kZero, kZero, kZero},
        {"outside the span", 100 + 46, 100 - 46, kZero, kZero, kZero},
        {"beyond the outer radius", 100 + 60, 100 + 60, kZero, kZero, kZero}}},
      {"three quarters of a ring (wider than half a turn)",
       [](SoftRaster& r) {
         r.Annulus(kC, 50, 80, 0, 0.75f * kTurn, false, kBlue, kNone, 0, true, true, BlendMode::Alpha);
       },
       {{"a quarter turn in", 100, 165, kZero, kZero, kFull},
        {"half a turn in", 35, 100, kZero, kZero, kFull},
        {"three eighths of a turn in", 100 - 46, 100 + 46, kZero, kZero, kFull},
        {"seven eighths: the gap", 100 + 46, 100 - 46, kZero, kZero, kZero}}},
      {"box turned 45 degrees, rounded corners, an outline",
       [](SoftRaster& r) { r.RoundRect(kC, kDiag, {40, 20}, 10, kBlue, kRed, 4, BlendMode::Alpha); },
       {{"centre", 100, 100, kZero, kZero, kFull},
        {"inside along its length",
         static_cast<int>(Local({30, 0}).x), static_cast<int>(Local({30, 0}).y), kZero, kZero, kFull},
        {"outline inside the long edge",
         static_cast<int>(Local({0, 18}).x), static_cast<int>(Local({0, 18}).y), kFull, kZero, kZero},
        {"beyond the long edge",
         static_cast<int>(Local({0, 25}).x), static_cast<int>(Local({0, 25}).y), kZero, kZero, kZero},
        {"the corner rounded off",
         static_cast<int>(Local({38, 18}).x), static_cast<int>(Local({38, 18}).y), kZero, kZero, kZero}}},
      {"square box with its top edge through pixel centres",
       [](SoftRaster& r) { r.RoundRect({100, 100.5f}, {1, 0}, {30, 20}, 0, kWhite, kNone, 0, BlendMode::Alpha); },
       {{"inside", 100, 100, kFull, kFull, kFull},
        {"top row, half covered all along", 100, 80, kHalf, kHalf, kHalf},
        {"top row near the left end", 75, 80, kHalf, kHalf, kHalf},
        {"above", 100, 79, kZero, kZero, kZero},
        {"left of it", 69, 100, kZero, kZero, kZero}}},
      {"triangle",
       [](SoftRaster& r) {
         const Vec2 tri[] = {{50.5f, 50}, {150, 50}, {50.5f, 149.5f}};
         r.Polygon(tri, 3, kWhite, BlendMode::Alpha);
       },
       {{"inside", 70, 70, kFull, kFull, kFull},
        {"outside the long side", 140, 140, kZero, kZero, kZero},
        {"half a pixel of the left side", 50, 100, kHalf, kHalf, kHalf},
        {"left of it", 49, 100, kZero, kZero, kZero},
        {"long side through the pixel centre", 99, 100, kHalf, kHalf, kHalf}}},
      {"polygon reaching past the left edge",
       [](SoftRaster& r) {
         const Vec2 tri[] = {{-50, 20}, {60, 20}, {-50, 130}};
         r.Polygon(tri, 3, kGreen, BlendMode::Alpha);
       },
       {{"at the left edge", 0, 30, kZero, kFull, kZero},
        {"inside", 10, 30, kZero, kFull, kZero},
        {"beyond its slanted side", 10, 100, kZero, kZero, kZero}}},
      {"concave arrow (a notch cut into it)",
       [](SoftRaster& r) {
         const Vec2 arrow[] = {{40, 40}, {160, 100}, {40, 160}, {80, 100}};
         r.Polygon(arrow, 4, kRed, BlendMode::Alpha);
       },
       {{"body", 110, 100, kFull, kZero, kZero},
        {"in the notch", 55, 100, kZero, kZero, kZero},
        {"upper barb", 60, 60, kFull, kZero, kZero}}},
      {"stroke with a turn",
       [](SoftRaster& r) {
         const Vec2 pts[] = {{40, 100.5f}, {160.5f, 100.5f}, {160.5f, 40}};
         r.Polyline(pts, 3, 10, kWhite, BlendMode::Alpha);
       },
       {{"along the first segment", 100, 100, kFull, kFull, kFull},
        {"beyond its half width", 100, 107, kZero, kZero, kZero},
        {"flat start: before it", 38, 100, kZero, kZero, kZero},
        {"flat start: just after it", 41, 100, kFull, kFull, kFull},
        {"round join: near the corner", 162, 102, kFull, kFull, kFull},
        {"round join: not a mitre", 165, 105, kZero, kZero, kZero},
        {"second segment", 160, 70, kFull, kFull, kFull},
        {"flat end: past it", 160, 37, kZero, kZero, kZero}}},
      {"translucent stroke: its overlaps are blended once",
       [](SoftRaster& r) {
         const Vec2 pts[] = {{40, 100.5f}, {160.5f, 100.5f}, {160.5f, 40}};
         r.Polyline(pts, 3, 10, {1, 1, 1, 0.5f}, BlendMode::Alpha);
       },
       {{"along a segment", 100, 100, Near(128), Near(128), Near(128)},
        {"inside both segments at the join", 158, 98, Near(128), Near(128), Near(128)}}},
      {"stroke thinner than a pixel: a pixel wide, fainter",
       [](SoftRaster& r) {
         const Vec2 pts[] = {{20, 100.5f}, {180, 100.5f}};
         r.Polyline(pts, 2, 0.5f, kWhite, BlendMode::Alpha);
       },
       {{"on it", 100, 100, Near(128, 3), Near(128, 3), Near(128, 3)},
        {"next row", 100, 101, kZero, kZero, kZero}}},
      {"coverage image on whole pixels",
       [image](SoftRaster& r) {
         r.Coverage(image, 3, 2, 3, {10.4f, 20.4f}, {3, 2}, 0, {10.4f, 20.4f}, kRed, BlendMode::Alpha);
       },
       {{"full", 10, 20, kFull, kZero, kZero},
        {"half", 11, 20, Near(128, 1), kZero, kZero},
        {"empty", 12, 20, kZero, kZero, kZero},
        {"quarter", 10, 21, Near(64, 1), kZero, kZero},
        {"past the image", 13, 20, kZero, kZero, kZero}}},
      {"coverage image turned a quarter clockwise",
       [](SoftRaster& r) {
         static const uint8_t bar[8] = {255, 255, 255, 255, 255, 255, 255, 255};
         r.Coverage(bar, 8, 1, 8, {100, 100}, {8, 1}, 90, {100, 100}, kGreen, BlendMode::Alpha);
       },
       {{"along it, now downwards", 99, 103, kZero, kFull, kZero},
        {"where it was", 103, 100, kZero, kZero, kZero}}},
      {"vertical gradient",
       [](SoftRaster& r) { r.FillVerticalGradient({0, 0, 0, 1}, {0, 0, 1, 1}); },
       {{"top row", 50, 0, kZero, kZero, Near(0, 1)},
        {"middle", 50, 100, kZero, kZero, Near(128, 1)},
        {"bottom row", 50, 199, kZero, kZero, Near(254, 1)}}},
  };
}

class SoftRasterPrimitives : public ::testing::TestWithParam<size_t> {};

TEST_P(SoftRasterPrimitives, LandWithAntiAliasedEdges) {
  const PrimitiveCase c = PrimitiveCases()[GetParam()];
  SoftRaster r(200, 200);
  r.Clear(Color::Black());
  c.draw(r);
  for (const Probe& p : c.probes) {
    const Rgb got = At(r, p.x, p.y);
    EXPECT_TRUE(In(got.r, p.r) && In(got.g, p.g) && In(got.b, p.b))
        << c.name << ": " << p.what << " at (" << p.x << "," << p.y << ") is " << Str(got);
  }
}

INSTANTIATE_TEST_SUITE_P(Shapes, SoftRasterPrimitives, ::testing::Range<size_t>(0, PrimitiveCases().size()));

TEST(SoftRasterEdges, CoverageFallsOffOverOnePixelAllRoundADisc) {
  // Every pixel of a disc of radius 60 by the distance of its centre: full within r - 1/2, empty
  // beyond r + 1/2, and in between it follows the distance; each octant has such soft pixels.
  SoftRaster r(200, 200);
  r.Clear(Color::Black());
  r.Annulus(kC, 0, 60, 0, kTurn, true, kWhite, kNone, 0, false, false, BlendMode::Alpha);
  int soft[8] = {};
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 200; ++x) {
      const float dx = static_cast<float>(x) - 100, dy = static_cast<float>(y) - 100;
      const float d = std::sqrt(dx * dx + dy * dy);
      const int got = At(r, x, y).g;
      if (d <= 59.5f) {
        ASSERT_EQ(got, 255) << x << "," << y;
      } else if (d >= 60.5f) {
        ASSERT_EQ(got, 0) << x << "," << y;
      } else {
        EXPECT_NEAR(got, (60.5f - d) * 255, 3) << x << "," << y;
        const float a = std::atan2(dy, dx) + eng::kPi;
        ++soft[std::min(7, static_cast<int>(a / (kTurn / 8)))];
      }
    }
  for (int o = 0; o < 8; ++o) EXPECT_GT(soft[o], 20) << "octant " << o;
}

// ---------------- blending ----------------

struct BlendCase {
  const char* name;
  Color under;
  Color a, b;  // two discs over the same pixel
  BlendMode mode;
  Rgb want;
};

class SoftRasterBlending : public ::testing::TestWithParam<BlendCase> {};

TEST_P(SoftRasterBlending, MixesLikeSdlBlendModes) {
  const BlendCase& c = GetParam();
  SoftRaster r(64, 64);
  r.Clear(c.under);
  for (Color col : {c.a, c.b}) r.Annulus({32, 32}, 0, 20, 0, kTurn, true, col, kNone, 0, false, false, c.mode);
  const Rgb got = At(r, 32, 32);
  EXPECT_NEAR(got.r, c.want.r, 1) << c.name << " " << Str(got);
  EXPECT_NEAR(got.g, c.want.g, 1) << c.name << " " << Str(got);
  EXPECT_NEAR(got.b, c.want.b, 1) << c.name << " " << Str(got);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, SoftRasterBlending,
    ::testing::Values(BlendCase{"half red over blue", kBlue, {1, 0, 0, 0.5f}, kNone, BlendMode::Alpha, {128, 0, 127}},
                      BlendCase{"alpha twice", Color::Black(), {1, 1, 1, 0.5f}, {1, 1, 1, 0.5f}, BlendMode::Alpha,
                                {191, 191, 191}},
                      BlendCase{"additive sums", Color::Black(), {1, 0, 0, 0.25f}, {1, 0, 0, 0.25f},
                                BlendMode::Additive, {128, 0, 0}},
                      BlendCase{"additive saturates", Color::Black(), {1, 0.5f, 0, 0.6f}, {1, 0.5f, 0, 0.6f},
                                BlendMode::Additive, {255, 154, 0}},
                      BlendCase{"additive over a colour", Color::Hex(0x204060), {0, 0, 1, 0.5f}, kNone,
                                BlendMode::Additive, {0x20, 0x40, 0x60 + 128}},
                      BlendCase{"a faint glow still adds", Color::Black(), Color::Hex(0x6C63FF, 0.0075f), kNone,
                                BlendMode::Additive, {1, 1, 2}}),
    [](const ::testing::TestParamInfo<BlendCase>& i) {
      std::string n = i.param.name;
      for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return n;
    });

// ---------------- culling ----------------

TEST(SoftRasterCulling, ShapesOffTheBufferAreDroppedAndLeaveItUntouched) {
  SoftRaster r(120, 90);
  r.Clear(Color::Hex(0x102030));
  r.ResetStats();
  const Vec2 far[] = {{500, 10}, {600, 10}, {550, 80}};
  const uint8_t glyph[4] = {255, 255, 255, 255};
  const float nan = std::numeric_limits<float>::quiet_NaN();
  r.Annulus({-100, -100}, 0, 20, 0, kTurn, true, kRed, kNone, 0, false, false, BlendMode::Alpha);
  r.Annulus({60, 300}, 10, 30, 0, 1, false, kRed, kGreen, 2, true, true, BlendMode::Additive);
  r.RoundRect({-60, 45}, {1, 0}, {20, 20}, 4, kRed, kNone, 0, BlendMode::Alpha);
  r.Polygon(far, 3, kRed, BlendMode::Alpha);
  r.Polyline(far, 3, 4, kRed, BlendMode::Alpha);
  r.Coverage(glyph, 2, 2, 2, {200, 200}, {2, 2}, 0, {200, 200}, kRed, BlendMode::Alpha);
  r.Annulus({nan, 40}, 0, 20, 0, kTurn, true, kRed, kNone, 0, false, false, BlendMode::Alpha);
  EXPECT_EQ(r.stats().culled, 7);
  EXPECT_EQ(r.stats().shapes, 0);
  for (int y = 0; y < 90; ++y)
    for (int x = 0; x < 120; ++x) ASSERT_EQ(r.At(x, y), 0xFF102030u) << x << "," << y;

  // A shape much larger than the buffer covers all of it, clipped at every side.
  r.Annulus({60, 45}, 0, 5000, 0, kTurn, true, kGreen, kNone, 0, false, false, BlendMode::Alpha);
  EXPECT_EQ(r.stats().shapes, 1);
  for (int y = 0; y < 90; y += 11)
    for (int x = 0; x < 120; x += 13) ASSERT_EQ(r.At(x, y), 0xFF00FF00u) << x << "," << y;
}

// ---------------- frames ----------------

using softscenes::BusyScene;

std::vector<uint32_t> Pixels(const SoftRaster& r) {
  return std::vector<uint32_t>(r.pixels(), r.pixels() + static_cast<size_t>(r.width()) * r.height());
}

// Plays `frames` frames of `scene(raster, frame)` into a raster drawing alone and one with two
// helpers, each frame checked against the picture the scene gives drawn from scratch; `after`
// then sees the raster with its stats (and the frame's number). The box of pixels a frame says it
// wrote holds every pixel that changed (what a page puts on its canvas), is all of the picture in
// the first frame and empty when nothing was drawn.
template <class Scene, class After>
void PlayAgainstFullRedraws(int w, int h, int frames, Scene scene, After after) {
  SoftRaster alone(w, h), helped(w, h, 2);
  for (SoftRaster* r : {&alone, &helped}) {
    SCOPED_TRACE(r->workers());
    std::vector<uint32_t> before = Pixels(*r);
    for (int frame = 0; frame < frames; ++frame) {
      r->ResetStats();
      r->BeginFrame();
      scene(*r, frame);
      r->EndFrame();
      SoftRaster fresh(w, h);
      scene(fresh, frame);
      const std::vector<uint32_t> now = Pixels(*r);
      ASSERT_TRUE(now == Pixels(fresh)) << "frame " << frame;
      const SoftRaster::Region written = r->TakeWritten();
      if (frame == 0) {
        EXPECT_TRUE(written.x0 == 0 && written.y0 == 0 && written.x1 == w - 1 && written.y1 == h - 1);
      }
      EXPECT_EQ(written.empty(), r->stats().pixelsDrawn == 0) << "frame " << frame;
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          const size_t i = static_cast<size_t>(y) * w + x;
          const bool inside = x >= written.x0 && x <= written.x1 && y >= written.y0 && y <= written.y1;
          ASSERT_TRUE(inside || now[i] == before[i]) << "frame " << frame << ": " << x << "," << y << " changed";
        }
      EXPECT_TRUE(r->TakeWritten().empty()) << "taken once";
      before = now;
      after(*r, frame);
    }
  }
}

std::vector<uint32_t> DrawnAtOnce(float t) {
  SoftRaster r(180, 200);
  r.Clear(Color::Black());
  BusyScene(r, t);
  return Pixels(r);
}

TEST(SoftRasterFrames, BandsThreadsAndTheKeptBackdropGiveTheSamePicture) {
  SoftRaster alone(180, 200), helped(180, 200, 3);
  ASSERT_EQ(helped.workers(), 3);
  for (int frame = 0; frame < 5; ++frame) {
    const float t = 0.3f * static_cast<float>(frame);
    const std::vector<uint32_t> want = DrawnAtOnce(t);
    for (SoftRaster* r : {&alone, &helped}) {
      r->BeginFrame();
      EXPECT_TRUE(r->inFrame());
      r->Clear(Color::Black());
      BusyScene(*r, t);
      r->EndFrame();
      EXPECT_FALSE(r->inFrame());
      ASSERT_TRUE(Pixels(*r) == want) << "frame " << frame << " with " << r->workers() << " helpers";
    }
  }
  // The backdrop did not change: from the second frame its picture was kept, then reused.
  EXPECT_EQ(alone.stats().kept, 1);
  EXPECT_EQ(alone.stats().reused, 3);
  EXPECT_EQ(helped.stats().reused, 3);
}

TEST(SoftRasterFrames, HelpersJoiningAndLeavingBetweenFramesChangeNoPixel) {
  // The window loop draws its first frame with every helper, then on one core, and calls the
  // helpers back when frames get slow: the frames go on from each other all the same.
  SoftRaster r(180, 200, 3);
  const int helpers[] = {3, 0, 0, 2, 3, 0};
  for (int frame = 0; frame < 6; ++frame) {
    r.SetHelpers(helpers[frame]);
    EXPECT_EQ(r.helpers(), helpers[frame]);
    const float t = 0.3f * static_cast<float>(frame);
    r.BeginFrame();
    r.Clear(Color::Black());
    BusyScene(r, t);
    r.EndFrame();
    ASSERT_TRUE(Pixels(r) == DrawnAtOnce(t)) << "frame " << frame << " with " << helpers[frame] << " helpers";
  }
  r.SetHelpers(9);
  EXPECT_EQ(r.helpers(), 3) << "no more helpers than threads";
  r.SetHelpers(-1);
  EXPECT_EQ(r.helpers(), 0);
}

TEST(SoftRasterFrames, AChangedBackdropIsDrawnAgain) {
  SoftRaster r(180, 200);
  auto frame = [&](Color top) {
    r.BeginFrame();
    BusyScene(r, 0, top);
    r.EndFrame();
  };
  for (int i = 0; i < 3; ++i) frame(Color::Hex(0x1B1640));
  ASSERT_EQ(r.stats().reused, 1);
  frame(Color::Hex(0x401B16));  // one value of the first shape differs
  EXPECT_EQ(r.stats().reused, 1);
  SoftRaster fresh(180, 200);
  fresh.Clear(Color::Black());
  BusyScene(fresh, 0, Color::Hex(0x401B16));
  EXPECT_TRUE(Pixels(r) == Pixels(fresh));
}

// A frame where one disc moves inside one band: the other bands are left as the frame before drew
// them, and the picture is the one drawn from scratch; in another target, or after a frame drawn
// in turns, everything is drawn again.
TEST(SoftRasterFrames, BandsWhereNothingMovedAreLeftAsTheyAre) {
  constexpr int w = 180, h = 7 * SoftRaster::kBandRows;
  auto scene = [](SoftRaster& r, float x) {
    r.Clear(Color::Black());
    r.FillVerticalGradient(Color::Hex(0x1B1640), Color::Hex(0x3A2C6E));
    r.RoundRect({90, 30}, {1, 0}, {80, 20}, 8, kGreen, kRed, 2, BlendMode::Alpha);
    const Vec2 line[] = {{10, 300}, {170, 330}, {90, 420}};
    r.Polyline(line, 3, 5, kRed, BlendMode::Alpha);
    // Rows 150 to 170: all in the third band.
    r.Annulus({x, 160}, 0, 10, 0, kTurn, true, kRed, kNone, 0, false, false, BlendMode::Additive);
  };
  auto fresh = [&](float x) {
    SoftRaster r(w, h);
    scene(r, x);
    return Pixels(r);
  };
  SoftRaster alone(w, h), helped(w, h, 2);
  for (SoftRaster* r : {&alone, &helped}) {
    SCOPED_TRACE(r->workers());
    for (int frame = 0; frame < 6; ++frame) {
      const float x = 30 + 20 * static_cast<float>(frame);
      r->ResetStats();
      r->BeginFrame();
      scene(*r, x);
      r->EndFrame();
      ASSERT_TRUE(Pixels(*r) == fresh(x)) << "frame " << frame;
      // The first frame draws everything; from the second on only the disc's band.
      EXPECT_EQ(r->stats().bandsLeft, frame == 0 ? 0 : 6) << "frame " << frame;
    }
  }
  // Into a target of its own the next frame draws every band again, and so does the frame after
  // one that overflowed its recording.
  std::vector<uint32_t> other(static_cast<size_t>(w) * h, 0);
  alone.ResetStats();
  alone.BeginFrame(other.data(), w * 4);
  scene(alone, 150);
  alone.EndFrame();
  EXPECT_EQ(alone.stats().bandsLeft, 0);
  EXPECT_TRUE(other == fresh(150));
  alone.BeginFrame();
  scene(alone, 150);
  for (int i = 0; i < 9000; ++i)
    alone.Annulus({static_cast<float>(i % 97), 380}, 0, 1, 0, kTurn, true, kGreen, kNone, 0, false, false,
                  BlendMode::Alpha);
  alone.EndFrame();
  alone.ResetStats();
  alone.BeginFrame();
  scene(alone, 150);
  alone.EndFrame();
  EXPECT_EQ(alone.stats().bandsLeft, 0);
  EXPECT_TRUE(Pixels(alone) == fresh(150));
}

// Frames where some shapes move, come and go among still ones (a ring whose hole things move in,
// a polygon they cut, text, polylines, glows, boxes): a band that changed is drawn only over the
// columns its changed shapes reach, and every frame is the picture drawn from scratch.
TEST(SoftRasterFrames, OnlyTheColumnsWhereShapesChangedAreDrawnAgain) {
  constexpr int w = 300, h = 5 * SoftRaster::kBandRows;
  uint8_t glyph[12 * 7];
  for (int i = 0; i < 12 * 7; ++i) glyph[i] = static_cast<uint8_t>((i * 37) % 256);
  auto scene = [&](SoftRaster& r, int frame) {
    const float t = static_cast<float>(frame);
    r.Clear(Color::Black());
    r.FillVerticalGradient(Color::Hex(0x1B1640), Color::Hex(0x3A2C6E));
    // A ring round the middle whose colour pulses (its hole is left alone), and a disc moving
    // inside the hole.
    r.Annulus({150, 160}, 90, 110, 0, kTurn, true, Color{0, 0.5f + 0.04f * t, 0, 1}, kRed, 2, true, false,
              BlendMode::Alpha);
    r.Annulus({120 + 6 * t, 150}, 0, 12, 0, kTurn, true, kRed, kNone, 0, false, false, BlendMode::Additive);
    // A still polygon the moving box crosses, so the box's columns grow to all of the polygon's.
    const Vec2 poly[] = {{20, 20}, {110, 35}, {80, 100}, {30, 90}};
    r.Polygon(poly, 4, Color{0.2f, 0.4f, 0.9f, 0.7f}, BlendMode::Alpha);
    r.RoundRect({40 + 4 * t, 60}, {1, 0}, {10, 6}, 3, kGreen, kNone, 0, BlendMode::Alpha);
    // Moving text and a polyline whose end moves; a still polyline and a still box.
    r.Coverage(glyph, 12, 7, 12, {200 + 3 * t, 20}, {12, 7}, 0, {0, 0}, Color::White(), BlendMode::Alpha);
    r.Coverage(glyph, 12, 7, 12, {230, 250}, {24, 14}, 15 * t, {242, 257}, kRed, BlendMode::Alpha);
    const Vec2 line[] = {{10, 200}, {60, 230}, {90 + 2 * t, 300}};
    r.Polyline(line, 3, 4, kRed, BlendMode::Alpha);
    const Vec2 still[] = {{200, 280}, {290, 300}};
    r.Polyline(still, 2, 2, kGreen, BlendMode::Additive);
    r.RoundRect({250, 120}, {0.8f, 0.6f}, {20, 12}, 4, kRed, kGreen, 2, BlendMode::Alpha);
    // Sparks that come and go, so frames differ in how many shapes they have.
    for (int k = 0; k < frame % 4; ++k)
      r.Annulus({260 + 8 * static_cast<float>(k), 200}, 0, 3, 0, kTurn, true, Color::White(), kNone, 0, false,
                false, BlendMode::Additive);
    r.Annulus({280, 40}, 0, 6, 0, kTurn, true, Color{1, 1, 0, 0.5f}, kNone, 0, false, false, BlendMode::Alpha);
  };
  int narrowed[2] = {0, 0};  // without helpers, with
  PlayAgainstFullRedraws(w, h, 12, scene, [&](const SoftRaster& r, int frame) {
    narrowed[r.workers() > 0] += r.stats().bandsNarrowed;
    if (frame == 0) {
      EXPECT_EQ(r.stats().bandsNarrowed, 0);
    }
  });
  // Every band has something moving in it, and none of them moves over the whole width.
  EXPECT_GE(narrowed[0], 11 * 4);
  EXPECT_GE(narrowed[1], 11 * 4);
}

// Frames where one thing changes over a still backdrop (a gradient, a ring, a translucent and an
// opaque card): every frame is the picture drawn from scratch, and where the change is confined
// (a ring sipped from one end or turning along its circle, a change under the opaque card) only
// a little of the picture is drawn again. Drawn whole instead: an arc crossing half a turn, an
// arc whose end jumps, a change under the translucent card or half under the opaque one.
struct ConfinedChange {
  const char* name;
  std::function<void(SoftRaster&, int)> change;  // drawn in frame `frame`, under the cards
  long mostPixels;   // drawn again in a frame after the first two; 0: any number, -1: none at all
  bool onTop = false;  // drawn over the cards instead
};

std::vector<ConfinedChange> ConfinedChanges() {
  const Color pink{1, 0.4f, 0.7f, 1}, rim{0.5f, 0.1f, 0.3f, 1}, glow{1, 1, 0.6f, 0.35f};
  const auto arc = [=](SoftRaster& r, float a0, float a1) {
    r.Annulus({150, 160}, 70, 100, a0, a1, false, pink, rim, 3, true, true, BlendMode::Alpha);
    r.Annulus({150, 160}, 66, 104, a0, a1, false, glow, kNone, 0, false, false, BlendMode::Additive);
  };
  const float deg = eng::kPi / 180;
  return {
      {"a ring sipped from one end", [=](SoftRaster& r, int f) { arc(r, 0.3f, 0.3f + (300.0f - 2.5f * f) * deg); },
       6000},
      {"an arc turning along its circle",
       [=](SoftRaster& r, int f) { arc(r, (40.0f + 3 * f) * deg, (100.0f + 3 * f) * deg); }, 6000},
      {"an arc growing past half a turn",
       [=](SoftRaster& r, int f) { arc(r, 0, (176.0f + 1.0f * f) * deg); }, 0},
      {"an arc whose end jumps", [=](SoftRaster& r, int f) { arc(r, 0, (f % 2 ? 60.0f : 200.0f) * deg); }, 0},
      {"a disc moving under the opaque card",
       [](SoftRaster& r, int f) {
         r.Annulus({40 + 2.0f * f, 60}, 0, 8, 0, kTurn, true, kRed, kNone, 0, false, false, BlendMode::Alpha);
       },
       -1},
      {"a disc moving under the translucent card",
       [](SoftRaster& r, int f) {
         r.Annulus({200 + 2.0f * f, 250}, 0, 8, 0, kTurn, true, kRed, kNone, 0, false, false, BlendMode::Alpha);
       },
       0},
      {"a disc moving half under the opaque card",
       [](SoftRaster& r, int f) {
         r.Annulus({18 + 0.5f * f, 60}, 0, 8, 0, kTurn, true, kRed, kNone, 0, false, false, BlendMode::Alpha);
       },
       0},
      {"a dot moving in the opaque card's rounded corner",
       [](SoftRaster& r, int f) {
         r.Annulus({13 + 0.4f * f, 24}, 0, 2.5f, 0, kTurn, true, kRed, kNone, 0, false, false, BlendMode::Alpha);
       },
       0},
      {"a disc moving over the opaque card",
       [](SoftRaster& r, int f) {
         r.Annulus({40 + 2.0f * f, 60}, 0, 8, 0, kTurn, true, kRed, kNone, 0, false, false, BlendMode::Alpha);
       },
       0, true},
  };
}

class SoftRasterConfined : public ::testing::TestWithParam<size_t> {};

TEST_P(SoftRasterConfined, FramesMatchAFullRedrawAndDrawLittleWhereTheChangeIsConfined) {
  const ConfinedChange c = ConfinedChanges()[GetParam()];
  SCOPED_TRACE(c.name);
  constexpr int w = 300, h = 5 * SoftRaster::kBandRows;
  auto scene = [&](SoftRaster& r, int frame) {
    r.Clear(Color::Black());
    r.FillVerticalGradient(Color::Hex(0x1B1640), Color::Hex(0x3A2C6E));
    r.Annulus({150, 160}, 60, 110, 0, kTurn, true, Color{0.2f, 0.2f, 0.5f, 0.6f}, kNone, 0, false, false,
              BlendMode::Alpha);
    if (!c.onTop) c.change(r, frame);
    // An opaque card in the top left corner and a translucent one at the bottom right.
    r.RoundRect({55, 60}, {1, 0}, {45, 40}, 10, Color::White(), Color::Hex(0xDDDDDD), 2, BlendMode::Alpha);
    r.RoundRect({220, 260}, {1, 0}, {60, 40}, 10, Color::Hex(0xFFFFFF, 0.96f), kNone, 0, BlendMode::Alpha);
    if (c.onTop) c.change(r, frame);
  };
  PlayAgainstFullRedraws(w, h, 12, scene, [&](const SoftRaster& r, int frame) {
    if (frame < 2 || c.mostPixels == 0) return;
    if (c.mostPixels < 0) {
      EXPECT_EQ(r.stats().pixelsDrawn, 0) << "frame " << frame;
    } else {
      EXPECT_LE(r.stats().pixelsDrawn, c.mostPixels) << "frame " << frame;
    }
  });
}

INSTANTIATE_TEST_SUITE_P(Changes, SoftRasterConfined, ::testing::Range<size_t>(0, ConfinedChanges().size()));

// A panel over a moving field: a dimming veil and a translucent card over the whole picture, a
// spark turning on the card and an opaque button on it, and under them a disc moving across the
// field under the card, and a dot under the button that goes; then the button moves away. Once the panel has
// held a few frames the picture up to the card is taken once, and from then on a frame draws only
// where the spark, the disc or the button moved. The panel goes away and comes back (the boundary
// goes and comes): every frame is the picture drawn from scratch.
TEST(SoftRasterFrames, APanelOverAMovingFieldIsDrawnFromItsCover) {
  constexpr int w = 240, h = 5 * SoftRaster::kBandRows;
  auto scene = [](SoftRaster& r, int frame) {
    const bool panel = frame < 20 || frame >= 24;
    const float t = static_cast<float>(frame);
    r.Clear(Color::Black());
    r.FillVerticalGradient(Color::Hex(0x1B1640), Color::Hex(0x3A2C6E));
    r.Annulus({120, 160}, 0, 150, 0, kTurn, true, Color{0.3f, 0.2f, 0.6f, 0.5f}, kNone, 0, false, false,
              BlendMode::Alpha);
    r.Annulus({30 + 3 * t, 170}, 0, 6, 0, kTurn, true, kRed, kNone, 0, false, false, BlendMode::Alpha);
    if (frame < 40) r.Annulus({170, 105}, 0, 4, 0, kTurn, true, kGreen, kNone, 0, false, false, BlendMode::Alpha);
    if (!panel) return;
    r.RoundRect({120, 160}, {1, 0}, {130, 170}, 0, Color{0, 0, 0, 0.55f}, kNone, 0, BlendMode::Alpha);
    r.RoundRect({120, 160}, {1, 0}, {100, 140}, 24, Color::Hex(0xFFFFFF, 0.96f), kNone, 0, BlendMode::Alpha);
    const Vec2 c{120, 100}, d{std::cos(0.2f * t), std::sin(0.2f * t)};
    const Vec2 ray[] = {c, c + d * 40 + Vec2{-d.y, d.x} * 6, c + d * 40 - Vec2{-d.y, d.x} * 6};
    r.Polygon(ray, 3, Color{1, 0.8f, 0.2f, 0.9f}, BlendMode::Alpha);
    r.RoundRect({170, frame < 46 ? 105.0f : 200.0f}, {1, 0}, {18, 14}, 4, Color::Hex(0xFFB627), kNone, 0,
                BlendMode::Alpha);
  };
  int covers[2] = {0, 0};  // without helpers, with
  PlayAgainstFullRedraws(w, h, 52, scene, [&](const SoftRaster& r, int frame) {
    covers[r.workers() > 0] += r.stats().covers;
    // Held: only the places of what moved are drawn (a tenth of the picture at most).
    if ((frame >= 8 && frame < 20) || frame >= 32) {
      EXPECT_EQ(r.stats().covers, 0) << "frame " << frame;
      EXPECT_LE(r.stats().pixelsDrawn, w * h / 10) << "frame " << frame;
    }
  });
  // Taken once for each time the panel came.
  EXPECT_EQ(covers[0], 2);
  EXPECT_EQ(covers[1], 2);
}

// A polygon whose top lies in a band above the rows a part starts at: its edges are stepped row by
// row from its box's top, so drawn from the part's first row instead its coverage could differ in
// the last bit and a pixel by one step of a channel (this diamond and colours did). A part draws
// it as the whole band does.
TEST(SoftRasterFrames, APolygonAPartStartsInsideIsDrawnAsTheWholeBandDrawsIt) {
  constexpr int w = 300, h = 5 * SoftRaster::kBandRows;
  auto scene = [](SoftRaster& r, int frame) {
    r.Clear(Color::Hex(0x815FE8));
    const Vec2 c{128.589798f, 169.554077f};
    const Vec2 diamond[] = {c - Vec2{0, 39.3573418f}, c + Vec2{22.3051853f, 0}, c + Vec2{0, 32.3476181f},
                            c - Vec2{22.3051853f, 0}};
    r.Polygon(diamond, 4, Color{0x16 / 255.0f, 0xE4 / 255.0f, 0x0F / 255.0f, 0.677827239f}, BlendMode::Alpha);
    // Rows 168 to 177: the part over the diamond starts at row 160, inside its band.
    r.Annulus({147 + 0.25f * static_cast<float>(frame), 172.5f}, 0, 3, 0, kTurn, true, kRed, kNone, 0, false, false,
              BlendMode::Alpha);
  };
  PlayAgainstFullRedraws(w, h, 4, scene, [](const SoftRaster& r, int frame) {
    if (frame > 0) {
      EXPECT_GT(r.stats().bandsNarrowed, 0) << "frame " << frame;
    }
  });
}

TEST(SoftRasterFrames, AFrameLargerThanTheRecordingIsDrawnInTurns) {
  // More shapes than a recording holds: what is recorded is drawn and recording goes on, with the
  // same picture in the end.
  auto scene = [](SoftRaster& r) {
    r.Clear(Color::Black());
    for (int i = 0; i < 9000; ++i)
      r.Annulus({static_cast<float>(i % 97) * 2.1f, static_cast<float>(i % 89) * 2.3f}, 0, 3, 0, kTurn, true,
                Color{static_cast<float>(i % 7) / 7, 0.5f, 1, 0.5f}, kNone, 0, false, false, BlendMode::Alpha);
  };
  SoftRaster once(200, 200), framed(200, 200);
  scene(once);
  framed.BeginFrame();
  scene(framed);
  framed.EndFrame();
  EXPECT_GE(framed.stats().flushes, 2);
  EXPECT_TRUE(Pixels(once) == Pixels(framed));
}

TEST(SoftRasterFrames, AFrameDrawsIntoTheGivenTargetAndKeepsWhatNothingCovers) {
  // A target with wider rows than the picture (a texture's pitch); the frame has no clear, so
  // the target's pixels stay under its shapes, and the spare column is never written.
  const int w = 50, h = 70, stride = 53;
  std::vector<uint32_t> target(static_cast<size_t>(stride) * h, 0xFF0000FFu);
  SoftRaster r(w, h, 1);
  r.BeginFrame(target.data(), stride * 4);
  r.Annulus({25, 35}, 0, 10, 0, kTurn, true, kRed, kNone, 0, false, false, BlendMode::Alpha);
  r.EndFrame();
  EXPECT_EQ(target[35 * stride + 25], 0xFFFF0000u);
  EXPECT_EQ(target[5 * stride + 5], 0xFF0000FFu);
  for (int y = 0; y < h; ++y)
    for (int x = w; x < stride; ++x) ASSERT_EQ(target[static_cast<size_t>(y) * stride + x], 0xFF0000FFu);
}

TEST(SoftRasterFrames, SteadyFramesAllocateNothing) {
  SoftRaster r(180, 200, 2);
  auto frame = [&](float t) {
    r.BeginFrame();
    r.Clear(Color::Black());
    BusyScene(r, t);
    r.EndFrame();
  };
  for (int i = 0; i < 3; ++i) frame(0.1f * i);
  const long before = benchsupport::HeapAllocations();  // every thread, the raster's own included
  for (int i = 0; i < 20; ++i) frame(0.5f + 0.1f * i);
  EXPECT_EQ(benchsupport::HeapAllocations() - before, 0);
}

// ---------------- the one-pixel-at-a-time loops ----------------

// The loops that take one pixel at a time (the only ones without SSE2) draw the same pixels as
// the SSE2 loops: both scenes, in bands (with and without helpers, the kept backdrop too) and
// shape by shape, on rows whose width leaves one to three pixels after the last four.
TEST(SoftRasterLanes, OnePixelAtATimeDrawsWhatTheSse2LoopsDraw) {
  ASSERT_TRUE(softscenes::ScalarBuildTakesOnePixelAtATime());
  if (!RINGSIP_SOFT_SSE2) GTEST_SKIP() << "built without SSE2: both builds take one pixel at a time";
  const int h = 200;
  for (int w : {180, 181, 182, 183}) {
    for (int workers : {0, 2}) {
      const std::vector<uint32_t> want = softscenes::BothScenesInFrames<SoftRaster>(w, h, workers);
      const std::vector<uint32_t> got = softscenes::BothScenesInFramesScalar(w, h, workers);
      ASSERT_EQ(got.size(), want.size());
      const auto diff = std::mismatch(got.begin(), got.end(), want.begin());
      if (diff.first == got.end()) continue;
      const size_t at = static_cast<size_t>(diff.first - got.begin()), frame = at / (static_cast<size_t>(w) * h);
      const size_t pixel = at % (static_cast<size_t>(w) * h);
      ADD_FAILURE() << w << " wide, " << workers << " helpers, picture " << frame << ": pixel " << pixel % w << ","
                    << pixel / w << " is " << std::hex << *diff.first << ", the SSE2 loops drew " << *diff.second;
    }
  }
}

// ---------------- on SDL's software renderer ----------------

TEST(SoftRasterSdl, SteadySoftwareFramesWithTextAllocateNothing) {
  auto platform = sdltest::MakeOffscreen(0, 0, true);
  if (!platform) GTEST_SKIP() << "SDL cannot start even with the offscreen video driver";
  ASSERT_TRUE(platform->renderer().softwarePath());
  const std::function<void(eng::DrawList&)> draw = [&](eng::DrawList& l) {
    platform->renderer().FillVerticalGradient(Color::Hex(0x1B1640), Color::Hex(0x3A2C6E));
    l.Sector(eng::DrawSpace::Interface, 0, {360, 600}, 236, 264, 0, 300, Color::Hex(0x3DDCFF), kWhite);
    l.Circle(eng::DrawSpace::Interface, 1, {360, 600}, 80, Color{1, 0.6f, 0.2f, 0.7f}, kNone, 0, BlendMode::Additive);
    l.Text(eng::DrawSpace::Interface, 2, {360, 100}, "STAGE 12", 44, kWhite);
    l.Text(eng::DrawSpace::Interface, 2, {360, 160}, "0:42", 32, kRed);
  };
  for (int i = 0; i < 3; ++i) platform->RenderFrame(draw);
  const long before = benchsupport::HeapAllocations();
  for (int i = 0; i < 10; ++i) {
    platform->RenderFrame(draw);
    platform->Present();
  }
  EXPECT_EQ(benchsupport::HeapAllocations() - before, 0);
  EXPECT_EQ(platform->renderer().stats().uploads, 13);
}

}  // namespace
#endif  // RINGSIP_HAVE_SDL
