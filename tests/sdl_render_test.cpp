// The SDL renderer on the offscreen driver: shapes land where their space puts them, edges are
// anti-aliased, additive blending adds, text is drawn and cached, screenshots are saved.
#ifdef RINGSIP_HAVE_SDL
#include <SDL_image.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "scene/PlayFieldBuilder.h"
#include "harness/HeadlessGame.h"
#include "look/PlayFieldLook.h"
#include "engine/Draw.h"
#include "engine/Log.h"
#include "platform/soft/SoftRaster.h"
#include "sdl_test_support.h"
#include "stage/AutoPlayer.h"
#include "stage/PlayerButton.h"

using eng::Color;
using eng::DrawList;
using eng::DrawSpace;
using eng::Vec2;
using sdltest::Pixels;
using sdltest::Rgb;

namespace {

constexpr Color kRed{1, 0, 0, 1};
constexpr Color kBlue{0, 0, 1, 1};
constexpr Color kGreen{0, 1, 0, 1};

bool Near(Rgb got, Rgb want, int tol = 24) {
  return std::abs(got.r - want.r) <= tol && std::abs(got.g - want.g) <= tol && std::abs(got.b - want.b) <= tol;
}

std::string Str(Rgb c) {
  return "(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + ")";
}

// The scene of the visual check: a red ring sector, a white label and a blue card.
void CheckScene(DrawList& l) {
  l.Sector(DrawSpace::Interface, 0, {200, 300}, 80, 140, 0, 90, kRed);
  l.Text(DrawSpace::Interface, 1, {360, 700}, "Ringsip 링 リング", 64, Color::White());
  // The card's left edge runs through the middle of pixel column 210.
  l.RoundRect(DrawSpace::Interface, 0, {360.5f, 1000}, {300, 160}, 24, kBlue);
}

// The look of a screen: gradient, rings with rims, a tilted button, labels, a translucent
// stroke and additive glow.
void ComposedScene(ringsip::sdl::SdlRenderer& renderer, DrawList& l) {
  renderer.FillVerticalGradient(Color::Hex(0x1B1640), Color::Hex(0x3A2C6E));
  CheckScene(l);
  l.Sector(DrawSpace::Interface, 0, {360, 300}, 222, 250, 30, 250, Color::Hex(0x3DDCFF), Color::Hex(0xA8F0FF));
  l.Sector(DrawSpace::Interface, 1, {360, 300}, 222, 250, 300, 40, Color::Hex(0x20202A), Color::Hex(0xFF3B5C));
  l.RoundRect(DrawSpace::Interface, 0, {560, 560}, {200, 80}, 40, Color::Hex(0xFFB627), Color::White(), 3, 15);
  l.Text(DrawSpace::Interface, 1, {560, 560}, "PLAY", 32, Color::Hex(0x3A2400));
  l.Text(DrawSpace::Interface, 1, {40, 820}, "12345 coins\n第二行 둘째 줄", 32, Color::White(), -1);
  l.Text(DrawSpace::Interface, 1, {680, 900}, "0123456789", 44, Color::Hex(0xFFD23F), 1);
  const Vec2 zig[] = {{60, 1180}, {200, 1100}, {340, 1200}, {480, 1120}, {660, 1180}};
  l.Polyline(DrawSpace::Interface, 1, zig, 5, 14, Color{1, 1, 1, 0.5f});
  l.Circle(DrawSpace::Interface, 2, {620, 1000}, 40, Color{0.5f, 0.25f, 0.1f, 1}, Color::Clear(), 0,
           eng::BlendMode::Additive);
  l.Circle(DrawSpace::Interface, 2, {650, 1010}, 40, Color{0.5f, 0.25f, 0.1f, 1}, Color::Clear(), 0,
           eng::BlendMode::Additive);
}

}  // namespace

// Every case runs on SDL's software renderer and, where the GL library can render offscreen, on
// the accelerated one.
class SdlRenderTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    const bool software = GetParam();
    platform = sdltest::MakeOffscreen(0, 0, software);
    if (!platform) GTEST_SKIP() << "SDL cannot start even with the offscreen video driver";
    if (!software && platform->software()) GTEST_SKIP() << "no accelerated renderer offscreen here";
  }
  void TearDown() override { platform.reset(); }
  void Render(const std::function<void(DrawList&)>& draw) { platform->RenderFrame(draw); }
  // A file of this case alone, so that cases running side by side do not share it.
  std::string TempPng(const char* what) const {
    return (std::filesystem::temp_directory_path() / ("ringsip_sdl_" + std::string(what) + "_" +
                                                      (GetParam() ? "sw_" : "gl_") + std::to_string(getpid()) + ".png"))
        .string();
  }
  std::unique_ptr<ringsip::sdl::SdlPlatform> platform;
};

INSTANTIATE_TEST_SUITE_P(Renderers, SdlRenderTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "Software" : "Accelerated"; });

TEST_P(SdlRenderTest, ShapesLandWhereTheInterfaceSpacePutsThem) {
  Render(CheckScene);
  Pixels px(platform->sdlRenderer());
  ASSERT_TRUE(px.ok());
  ASSERT_EQ(px.w(), 720);
  ASSERT_EQ(px.h(), 1280);
  struct Probe {
    const char* what;
    int x, y;
    Rgb want;
  } probes[] = {
      // The sector runs from +x towards +y on screen (y down, no camera), radii 80..140.
      {"sector middle", 200 + 78, 300 + 78, {255, 0, 0}},
      {"sector near its start edge", 200 + 110, 300 + 8, {255, 0, 0}},
      {"sector hole", 200 + 35, 300 + 35, {0, 0, 0}},
      {"outside the sector's span", 200 + 78, 300 - 78, {0, 0, 0}},
      {"beyond the outer radius", 200 + 106, 300 + 106, {0, 0, 0}},
      {"card centre", 360, 1000, {0, 0, 255}},
      {"card inside its left edge", 215, 1000, {0, 0, 255}},
      {"card's cut-off corner", 212, 922, {0, 0, 0}},
      {"left of the card", 205, 1000, {0, 0, 0}},
      {"far from the label", 360, 600, {0, 0, 0}},
  };
  for (const Probe& p : probes) EXPECT_TRUE(Near(px.At(p.x, p.y), p.want)) << p.what << " is " << Str(px.At(p.x, p.y));

  // The label leaves white pixels inside its box and none well outside it.
  int white = 0;
  for (int y = 670; y < 730; ++y)
    for (int x = 150; x < 570; ++x) white += Near(px.At(x, y), {255, 255, 255}, 40);
  EXPECT_GT(white, 500) << "no text drawn";
  int stray = 0;
  for (int y = 760; y < 800; ++y)
    for (int x = 150; x < 570; ++x) stray += px.At(x, y).r > 40;
  EXPECT_EQ(stray, 0);
}

TEST_P(SdlRenderTest, EdgesFadeOverOneOutputPixel) {
  Render(CheckScene);
  Pixels px(platform->sdlRenderer());
  // Pixel 210 is half inside the card: partly blue, neither background nor full.
  Rgb edge = px.At(210, 1000);
  EXPECT_GT(edge.b, 60) << Str(edge);
  EXPECT_LT(edge.b, 200) << Str(edge);
  // Along the sector's outer arc, the pixels across the edge step down, not jump.
  int partial = 0;
  for (int i = 0; i < 90; ++i) {
    float a = i * eng::kDeg2Rad;
    int x = static_cast<int>(200 + 140 * std::cos(a)), y = static_cast<int>(300 + 140 * std::sin(a));
    int r = px.At(x, y).r;
    partial += r > 20 && r < 235;
  }
  EXPECT_GT(partial, 20) << "the arc's edge is aliased";
}

TEST_P(SdlRenderTest, WorldCommandsGoThroughTheMainCamera) {
  eng::Scene scene;
  auto* cam = scene.CreateObject("Main Camera")->AddComponent<eng::Camera>();
  cam->pixelsPerUnit = 100;
  cam->center = {0, 0};
  Render([](DrawList& l) {
    // World (1, 2) is 100 px right of and 200 px above the screen's centre.
    l.Circle(DrawSpace::World, 0, {1, 2}, 0.5f, kGreen);
    // A width of 0.1 units is 10 px.
    const Vec2 line[] = {{-3, -4}, {3, -4}};
    l.Polyline(DrawSpace::World, 0, line, 2, 0.1f, kRed);
  });
  Pixels px(platform->sdlRenderer());
  EXPECT_TRUE(Near(px.At(460, 440), {0, 255, 0})) << Str(px.At(460, 440));
  EXPECT_TRUE(Near(px.At(460 + 45, 440), {0, 255, 0}));
  EXPECT_TRUE(Near(px.At(460 + 55, 440), {0, 0, 0}));
  EXPECT_TRUE(Near(px.At(360, 1040), {255, 0, 0})) << Str(px.At(360, 1040));
  EXPECT_TRUE(Near(px.At(360, 1043), {255, 0, 0}));
  EXPECT_TRUE(Near(px.At(360, 1048), {0, 0, 0}));

  // The camera's shake moves the world, not the interface.
  cam->shake = {20, 0};
  Render([](DrawList& l) {
    l.Circle(DrawSpace::World, 0, {1, 2}, 0.05f, kGreen);
    l.Circle(DrawSpace::Interface, 0, {100, 100}, 5, kBlue);
  });
  Pixels shaken(platform->sdlRenderer());
  EXPECT_TRUE(Near(shaken.At(480, 440), {0, 255, 0}));
  EXPECT_TRUE(Near(shaken.At(460, 440), {0, 0, 0}));
  EXPECT_TRUE(Near(shaken.At(100, 100), {0, 0, 255}));
}

TEST_P(SdlRenderTest, AdditiveCirclesAddAndAlphaCirclesCover) {
  const Color dim{0.4f, 0, 0, 1};
  Render([&](DrawList& l) {
    l.Circle(DrawSpace::Interface, 0, {200, 200}, 60, dim, Color::Clear(), 0, eng::BlendMode::Additive);
    l.Circle(DrawSpace::Interface, 0, {260, 200}, 60, dim, Color::Clear(), 0, eng::BlendMode::Additive);
    l.Circle(DrawSpace::Interface, 0, {200, 600}, 60, dim);
    l.Circle(DrawSpace::Interface, 0, {260, 600}, 60, dim);
  });
  Pixels px(platform->sdlRenderer());
  EXPECT_NEAR(px.At(160, 200).r, 102, 4);
  EXPECT_NEAR(px.At(230, 200).r, 204, 6) << "additive overlap";
  EXPECT_NEAR(px.At(230, 600).r, 102, 4) << "alpha overlap";
}

TEST_P(SdlRenderTest, OutlinesRimsJoinsAndPictures) {
  int painted = 0;
  platform->renderer().SetPicturePainter([&](int id, DrawList& out) {
    ++painted;
    // The top right quarter of the unit box (y down).
    if (id == 7) out.RoundRect(DrawSpace::World, 0, {0.25f, -0.25f}, {0.5f, 0.5f}, 0, Color::White());
  });
  Render([](DrawList& l) {
    l.Circle(DrawSpace::Interface, 0, {150, 150}, 50, kBlue, kRed, 6);
    l.Sector(DrawSpace::Interface, 0, {400, 200}, 100, 140, 0, 360, kBlue, kGreen);
    const Vec2 corner[] = {{100, 400}, {300, 400}, {300, 600}};
    l.Polyline(DrawSpace::Interface, 0, corner, 3, 20, kGreen);
    l.Picture(DrawSpace::Interface, 0, {500, 500}, 7, 100, kRed);
    l.Picture(DrawSpace::Interface, 0, {500, 700}, 8, 100, kRed);  // unknown: nothing
    // World space without a camera: y up, origin at the screen's centre; still upright on screen.
    l.Picture(DrawSpace::World, 0, {0, -300}, 7, 100, kGreen);
    l.Picture(DrawSpace::World, 0, {200, -300}, 7, 100, kBlue, 90);  // a quarter turn counter-clockwise
  });
  EXPECT_EQ(painted, 2) << "each picture is painted once";
  Pixels px(platform->sdlRenderer());
  struct Probe {
    const char* what;
    int x, y;
    Rgb want;
  } probes[] = {
      {"circle fill", 150, 150, {0, 0, 255}},
      {"circle outline, inside the radius", 150 + 47, 150, {255, 0, 0}},
      {"ring body", 400 + 120, 200, {0, 0, 255}},
      {"polyline first segment", 200, 400, {0, 255, 0}},
      {"polyline join, outer corner", 306, 394, {0, 255, 0}},
      {"polyline second segment", 300, 500, {0, 255, 0}},
      {"inside the turn", 280, 430, {0, 0, 0}},
      {"picture's painted quarter, tinted", 530, 470, {255, 0, 0}},
      {"picture's lower right", 530, 530, {0, 0, 0}},
      {"picture's upper left", 470, 470, {0, 0, 0}},
      {"unknown picture", 500, 700, {0, 0, 0}},
      {"world picture upright", 380, 920, {0, 255, 0}},
      {"world picture's lower right", 380, 960, {0, 0, 0}},
      {"turned world picture: top left", 540, 920, {0, 0, 255}},
      {"turned world picture: top right", 580, 920, {0, 0, 0}},
  };
  for (const Probe& p : probes) EXPECT_TRUE(Near(px.At(p.x, p.y), p.want)) << p.what << " is " << Str(px.At(p.x, p.y));
  // The 2 px rim along both edges of the ring: somewhere in each band the rim colour is full.
  auto greenest = [&](int x0, int x1) {
    Rgb best;
    for (int x = x0; x <= x1; ++x)
      if (px.At(x, 200).g > best.g) best = px.At(x, 200);
    return best;
  };
  EXPECT_TRUE(Near(greenest(400 + 99, 400 + 103), {0, 255, 0})) << "inner rim";
  EXPECT_TRUE(Near(greenest(400 + 137, 400 + 141), {0, 255, 0})) << "outer rim";
  EXPECT_EQ(px.At(400 + 106, 200).g, 0) << "the body has no rim colour";
}

TEST_P(SdlRenderTest, VerticalGradientRunsTopToBottom) {
  Render([&](DrawList&) { platform->renderer().FillVerticalGradient(Color::Hex(0x1B1640), Color::Hex(0x3A2C6E)); });
  Pixels px(platform->sdlRenderer());
  EXPECT_TRUE(Near(px.At(360, 0), {0x1B, 0x16, 0x40}, 3)) << Str(px.At(360, 0));
  EXPECT_TRUE(Near(px.At(360, 1279), {0x3A, 0x2C, 0x6E}, 3)) << Str(px.At(360, 1279));
  EXPECT_TRUE(Near(px.At(10, 640), {(0x1B + 0x3A) / 2, (0x16 + 0x2C) / 2, (0x40 + 0x6E) / 2}, 3));
}

TEST_P(SdlRenderTest, SteadyFramesSendTheSameGeometry) {
  // The same list twice gives the same work: nothing accumulates between frames.
  platform->renderer().ResetStats();
  Render(CheckScene);
  auto first = platform->renderer().stats();
  platform->renderer().ResetStats();
  Render(CheckScene);
  auto second = platform->renderer().stats();
  // SDL's software renderer draws on the CPU and uploads one picture a frame; any other draws
  // triangles.
  ASSERT_EQ(platform->renderer().softwarePath(), platform->software());
  if (platform->renderer().softwarePath()) {
    EXPECT_GT(first.shapes, 0);
    EXPECT_EQ(first.shapes, second.shapes);
    EXPECT_EQ(second.uploads, 1);
    EXPECT_EQ(second.vertices, 0);
  } else {
    EXPECT_GT(first.vertices, 0);
    EXPECT_EQ(first.vertices, second.vertices);
    EXPECT_EQ(first.triangles, second.triangles);
    EXPECT_EQ(second.shapes, 0);
  }
  EXPECT_EQ(second.texts, 1);
}

TEST_P(SdlRenderTest, ScreenshotSavesTheVirtualScreenAsPng) {
  Render(CheckScene);
  const std::string path = TempPng("shot");
  std::filesystem::remove(path);
  ASSERT_TRUE(platform->Screenshot(path));
  SDL_Surface* img = IMG_Load(path.c_str());
  ASSERT_NE(img, nullptr) << IMG_GetError();
  SDL_Surface* rgb = SDL_ConvertSurfaceFormat(img, SDL_PIXELFORMAT_RGB24, 0);
  ASSERT_NE(rgb, nullptr);
  EXPECT_EQ(rgb->w, 720);
  EXPECT_EQ(rgb->h, 1280);
  const auto* p = static_cast<const uint8_t*>(rgb->pixels) + 1000 * rgb->pitch + 360 * 3;
  EXPECT_LT(p[0], 20);
  EXPECT_GT(p[2], 235);
  SDL_FreeSurface(rgb);
  SDL_FreeSurface(img);
  std::filesystem::remove(path);

  eng::LogCapture log;
  EXPECT_FALSE(platform->Screenshot("/nonexistent-dir/x/shot.png"));
  EXPECT_TRUE(log.Contains("cannot save the screenshot"));
}

TEST_P(SdlRenderTest, RunLoopTakesTheScreenshotAfterTheAskedTimeAndStops) {
  platform.reset();
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  ringsip::sdl::SdlOptions o;
  o.headlessVideo = true;
  o.audio = false;
  o.renderer = GetParam() ? ringsip::sdl::RendererChoice::Software : ringsip::sdl::RendererChoice::Accelerated;
  o.screenshotPath = TempPng("loop");
  o.screenshotAfter = 0.5;
  std::filesystem::remove(o.screenshotPath);
  ringsip::sdl::SdlPlatform p(o);
  ASSERT_TRUE(p.Init());
  int frames = 0;
  float total = 0;
  int code = p.RunLoop(
      [&](float dt) {
        ++frames;
        total += dt;
        EXPECT_FLOAT_EQ(dt, ringsip::sdl::SdlPlatform::kFixedStep);
        return frames < 1000;
      },
      CheckScene);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(frames, 30);  // 0.5 s of 1/60 s steps
  EXPECT_TRUE(std::filesystem::exists(o.screenshotPath));
  std::filesystem::remove(o.screenshotPath);
}

TEST(SdlRendererChoice, OffscreenDrawsOnTheCpuAndTheFirstPresentIsLoggedOnce) {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  ringsip::sdl::SdlOptions o;
  o.headlessVideo = true;
  o.audio = false;
  ASSERT_EQ(o.renderer, ringsip::sdl::RendererChoice::Automatic);
  ringsip::sdl::SdlPlatform p(o);
  ASSERT_TRUE(p.Init());
  // No graphics card behind the offscreen driver: our own drawing, not the GL library's.
  EXPECT_TRUE(p.software());
  eng::LogCapture log;
  int frames = 0;
  p.RunLoop([&](float) { return ++frames < 3; }, CheckScene);
  EXPECT_EQ(frames, 3);
  EXPECT_EQ(log.Count(ringsip::sdl::kFirstFrameLine), 1u);
}

TEST_P(SdlRenderTest, AComposedFrameLayersShapesOverTheBackdrop) {
  // The look of a screen: gradient, rings with rims, a tilted button, labels, a translucent
  // stroke and additive glow. RINGSIP_SDL_CHECK_PNG=/tmp/sdl_check.png keeps the picture.
  Render([&](DrawList& l) { ComposedScene(platform->renderer(), l); });
  Pixels px(platform->sdlRenderer());
  const Rgb backdrop = px.At(700, 1279 / 2);  // nothing drawn there but the gradient
  EXPECT_TRUE(Near(backdrop, {(0x1B + 0x3A) / 2, (0x16 + 0x2C) / 2, (0x40 + 0x6E) / 2}, 4)) << Str(backdrop);
  EXPECT_TRUE(Near(px.At(360, 300 - 236), {0x3D, 0xDC, 0xFF}, 8)) << "ring over the backdrop";
  EXPECT_TRUE(Near(px.At(560, 535), {0xFF, 0xB6, 0x27}, 8)) << "button over the ring's space";
  // Half-transparent white over the gradient, halfway between the two.
  const Rgb stroke = px.At(130, 1140), under = px.At(130, 1100);
  EXPECT_NEAR(stroke.r, (255 + under.r) / 2, 8) << Str(stroke);
  // Where the two glows overlap they add up over the backdrop.
  const Rgb one = px.At(595, 1000), both = px.At(635, 1005);
  EXPECT_NEAR(both.g, one.g + 64, 6) << Str(one) << " " << Str(both);
  if (const char* keep = std::getenv("RINGSIP_SDL_CHECK_PNG")) {
    EXPECT_TRUE(platform->Screenshot(keep));
  }
}

// ---------------- text cache ----------------

TEST_P(SdlRenderTest, AnUnchangedLabelIsRenderedOnce) {
  auto& text = platform->text();
  if (!text.hasFont()) GTEST_SKIP() << "no font installed";
  const int before = text.renders();
  std::string label = "Score 10";
  for (int frame = 0; frame < 5; ++frame)
    Render([&](DrawList& l) { l.Text(DrawSpace::Interface, 0, {360, 100}, label, 32, Color::White()); });
  EXPECT_EQ(text.renders() - before, 1);

  // Another colour or position reuses the texture; another text or size does not.
  Render([&](DrawList& l) { l.Text(DrawSpace::Interface, 0, {100, 300}, label, 32, kRed, -1); });
  EXPECT_EQ(text.renders() - before, 1);
  label = "Score 11";
  Render([&](DrawList& l) { l.Text(DrawSpace::Interface, 0, {360, 100}, label, 32, Color::White()); });
  EXPECT_EQ(text.renders() - before, 2);
  Render([&](DrawList& l) { l.Text(DrawSpace::Interface, 0, {360, 100}, label, 40, Color::White()); });
  EXPECT_EQ(text.renders() - before, 3);

  // Lines are cached one by one.
  Render([&](DrawList& l) { l.Text(DrawSpace::Interface, 0, {360, 500}, "Score 11\nBest 20", 40, Color::White()); });
  EXPECT_EQ(text.renders() - before, 4);
}

TEST_P(SdlRenderTest, LeastRecentlyDrawnTextsAreDroppedWhenFull) {
  ringsip::sdl::TextCache::Options o;
  o.capacity = 8;
  ringsip::sdl::TextCache small(platform->sdlRenderer(), o);
  if (!small.hasFont()) GTEST_SKIP() << "no font installed";
  auto draw = [&](int i) { small.Draw("label " + std::to_string(i), 24, Color::White(), {100, 100}, 0, 0); };
  for (int i = 0; i < 8; ++i) draw(i);
  EXPECT_EQ(small.renders(), 8);
  draw(0);  // now the most recent
  draw(8);  // evicts label 1, the least recent
  EXPECT_EQ(small.renders(), 9);
  EXPECT_EQ(small.evictions(), 1);
  EXPECT_EQ(small.cached(), 8u);
  draw(0);
  EXPECT_EQ(small.renders(), 9) << "label 0 was kept";
  draw(1);
  EXPECT_EQ(small.renders(), 10) << "label 1 was dropped";
}

TEST_P(SdlRenderTest, MeasureGrowsWithTextLinesAndSize) {
  auto& text = platform->text();
  if (!text.hasFont()) GTEST_SKIP() << "no font installed";
  Vec2 one = text.Measure("W", 32), two = text.Measure("WW", 32), lines = text.Measure("W\nW", 32);
  Vec2 big = text.Measure("W", 64);
  EXPECT_GT(one.x, 10);
  EXPECT_NEAR(two.x, 2 * one.x, 3);
  EXPECT_FLOAT_EQ(lines.x, one.x);
  EXPECT_GT(lines.y, one.y * 1.7f);
  EXPECT_NEAR(big.x, 2 * one.x, 3);
  // Digits have one width each, so a count-up keeps its size.
  EXPECT_FLOAT_EQ(text.Measure("1111", 32).x, text.Measure("8888", 32).x);
  EXPECT_EQ(text.Measure("", 32).x, 0);
}

TEST_P(SdlRenderTest, EveryTextSizeSharesOneOpenOfEachFontFile) {
  ringsip::sdl::TextCache::Options o;
  ringsip::sdl::TextCache text(platform->sdlRenderer(), o);
  if (!text.hasFont()) GTEST_SKIP() << "no font installed";
  const int opened = text.fileOpens();
  EXPECT_GE(opened, 1);
  EXPECT_LE(opened, 2) << "the text face and the digit face";
  for (float size : {14.0f, 18.0f, 20.0f, 24.0f, 28.0f, 32.0f, 40.0f, 44.0f, 64.0f}) {
    EXPECT_GT(text.Measure("Stage 12", size).x, 0) << size;
    EXPECT_GT(text.Measure("12,345", size).x, 0) << size;
    text.Draw("Stage 12", size, Color::White(), {100, 100}, 0, 0);
  }
  EXPECT_EQ(text.fileOpens(), opened) << "a new size opens no file";
}

TEST_P(SdlRenderTest, ATextWhoseSizeIsAnimatedKeepsFewSizesOpen) {
  ringsip::sdl::TextCache::Options o;
  o.digitFontFile = "-";
  ringsip::sdl::TextCache text(platform->sdlRenderer(), o);
  if (!text.hasFont()) GTEST_SKIP() << "no font installed";
  const float first = text.Measure("Stage prize", 20).x;
  // A pop-in tween: a new size every frame.
  for (int px = 20; px < 80; ++px) text.Draw("Stage prize", static_cast<float>(px), Color::White(), {360, 600}, 0, 0);
  EXPECT_LE(text.openSizes(), 16u);
  EXPECT_FLOAT_EQ(text.Measure("Stage prize", 20).x, first) << "a size closed and opened again measures the same";
  EXPECT_TRUE(text.Draw("Stage prize", 20, Color::White(), {360, 600}, 0, 0));
}

TEST_P(SdlRenderTest, AFileThatIsNoFontIsRefusedAtTheStart) {
  const std::string notFont = ::testing::TempDir() + "/not-a-font.ttf";
  { std::ofstream(notFont) << "this is no font"; }
  eng::LogCapture log;
  ringsip::sdl::TextCache::Options o;
  o.fontFile = notFont;
  o.digitFontFile = "-";
  ringsip::sdl::TextCache bad(platform->sdlRenderer(), o);
  EXPECT_FALSE(bad.hasFont());
  EXPECT_EQ(log.Count("no usable font"), 1u);
  EXPECT_FALSE(bad.Draw("hello", 32, Color::White(), {10, 10}, 0, 0));
  std::remove(notFont.c_str());
}

TEST_P(SdlRenderTest, AMissingFontLogsOnceAndSkipsText) {
  eng::LogCapture log;
  ringsip::sdl::TextCache::Options o;
  o.fontFile = "/nonexistent/font.ttf";
  ringsip::sdl::TextCache none(platform->sdlRenderer(), o);
  EXPECT_FALSE(none.hasFont());
  EXPECT_EQ(log.Count("no usable font"), 1u);
  EXPECT_FALSE(none.Draw("hello", 32, Color::White(), {10, 10}, 0, 0));
  EXPECT_FALSE(none.Draw("hello", 32, Color::White(), {10, 10}, 0, 0));
  EXPECT_EQ(none.renders(), 0);
  EXPECT_EQ(log.Lines().size(), 1u);
  // Layout still gets a size to work with.
  Vec2 m = none.Measure("hello\nworld!", 20);
  EXPECT_GT(m.x, 20);
  EXPECT_GT(m.y, 40);
}

// ---------------- the CPU path against the accelerated one ----------------

namespace {

struct Shot {
  bool ok = false;
  std::vector<Rgb> px;
};

// One frame of `scene` on a fresh offscreen window with SDL's software renderer or an
// accelerated one (not ok when that is not to be had); saved as `png` too when it is set.
Shot DrawOn(bool software, const std::function<void(ringsip::sdl::SdlRenderer&, DrawList&)>& scene,
            const std::string& png, int w = 0, int h = 0) {
  Shot shot;
  auto platform = sdltest::MakeOffscreen(w, h, software);
  if (!platform || platform->software() != software) return shot;
  EXPECT_EQ(platform->renderer().softwarePath(), software);
  platform->RenderFrame([&](DrawList& l) { scene(platform->renderer(), l); });
  Pixels px(platform->sdlRenderer());
  if (!px.ok() || px.w() != (w ? w : ringsip::sdl::kVirtualW) || px.h() != (h ? h : ringsip::sdl::kVirtualH))
    return shot;
  shot.px.reserve(static_cast<size_t>(px.w()) * px.h());
  for (int y = 0; y < px.h(); ++y)
    for (int x = 0; x < px.w(); ++x) shot.px.push_back(px.At(x, y));
  if (!png.empty()) {
    EXPECT_TRUE(platform->Screenshot(png));
  }
  shot.ok = true;
  return shot;
}

struct Difference {
  double mean = 0;      // mean of each pixel's largest channel difference
  double farShare = 0;  // share of pixels that differ by more than `far` in some channel
};

Difference Compare(const Shot& a, const Shot& b, int far) {
  Difference d;
  long farCount = 0;
  for (size_t i = 0; i < a.px.size(); ++i) {
    const Rgb p = a.px[i], q = b.px[i];
    const int m = std::max({std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b)});
    d.mean += m;
    farCount += m > far;
  }
  d.mean /= static_cast<double>(a.px.size());
  d.farShare = static_cast<double>(farCount) / static_cast<double>(a.px.size());
  return d;
}

// RINGSIP_SDL_CHECK_PNG_DIR=/tmp keeps both pictures of each comparison there.
std::string CheckPng(const char* name) {
  const char* dir = std::getenv("RINGSIP_SDL_CHECK_PNG_DIR");
  return dir ? (std::filesystem::path(dir) / name).string() : std::string();
}

void ExpectAlike(const char* what, const std::function<void(ringsip::sdl::SdlRenderer&, DrawList&)>& scene,
                 double maxMean, double maxFarShare, int w = 0, int h = 0) {
  const Shot gl = DrawOn(false, scene, CheckPng((std::string(what) + "_accelerated.png").c_str()), w, h);
  if (!gl.ok) {
    GTEST_SKIP() << "no accelerated renderer offscreen here";
  }
  const Shot sw = DrawOn(true, scene, CheckPng((std::string(what) + "_software.png").c_str()), w, h);
  ASSERT_TRUE(sw.ok);
  const Difference d = Compare(sw, gl, 24);
  EXPECT_LT(d.mean, maxMean) << what;
  EXPECT_LT(d.farShare, maxFarShare) << what;
  std::printf("%s: mean difference %.3f, %.4f%% of pixels off by more than 24\n", what, d.mean, 100 * d.farShare);
}

}  // namespace

TEST(SdlSoftwarePath, DrawsTheComposedScreenLikeTheAcceleratedRenderer) {
  // Most pixels agree to a step of a channel; what differs more is a few anti-aliased pixels
  // (the CPU path takes exact areas at sharp tips where triangles overlap).
  ExpectAlike("composed", ComposedScene, 1.0, 0.005);
}

TEST(SdlSoftwarePath, DrawsAtTheWindowsOwnSizeLikeTheAcceleratedRenderer) {
  // A window smaller than the virtual screen (0.6 of it) and one wider, with bars: the CPU draws
  // at the window's size, the GPU scales its geometry; both must show the same picture.
  ExpectAlike("composed_small", ComposedScene, 1.5, 0.01, 432, 768);
  ExpectAlike("composed_wide_bars", ComposedScene, 1.5, 0.01, 600, 768);
}

TEST(SdlSoftwarePath, DrawsAFrameOfPlayLikeTheAcceleratedRenderer) {
  // The dressed play field of a three-ring stage with arcs and pickups, mid-play.
  ringsip::HeadlessOptions o;
  o.quietLog = true;
  o.seed = 7;
  o.field.sound = false;
  ringsip::HeadlessGame game(o);
  ASSERT_TRUE(game.ok()) << game.error();
  ringsip::PlayField& f = game.field();
  ringsip::DressPlayField(game.scene(), f);
  game.StartStage(23);
  AutoPlayer planner(*f.player, *f.stageMgr, *f.enemyMgr, f.items);
  bool held = false;
  for (int i = 0; i < 150; ++i) {
    const bool hold = planner.Decide(game.step());
    if (hold != held) f.button->OnPress(held = hold);
    game.Frame();
  }
  ExpectAlike(
      "play",
      [&](ringsip::sdl::SdlRenderer& r, DrawList& l) {
        r.FillVerticalGradient(Color::Hex(0x1B1640), Color::Hex(0x3A2C6E));
        eng::CollectDrawList(game.scene(), l);
      },
      1.0, 0.005);
}

TEST(SdlSoftwarePath, AScaledWindowIsDrawnAtItsOwnSizeBetweenBars) {
  // 600 x 768: the virtual screen at 0.6 (432 x 768) between bars 84 px wide, drawn straight
  // into the window with no texture in between, the CPU buffer being the view between the bars.
  auto platform = sdltest::MakeOffscreen(600, 768, true);
  if (!platform) GTEST_SKIP() << "SDL cannot start even with the offscreen video driver";
  ASSERT_TRUE(platform->renderer().softwarePath());
  platform->RenderFrame([&](DrawList& l) {
    platform->renderer().FillVerticalGradient(kBlue, kBlue);
    l.Circle(DrawSpace::Interface, 1, {360, 640}, 100, kRed);
  });
  ASSERT_NE(platform->renderer().raster(), nullptr);
  EXPECT_EQ(platform->renderer().raster()->width(), 432);
  EXPECT_EQ(platform->renderer().raster()->height(), 768);
  Pixels px(platform->sdlRenderer());
  ASSERT_EQ(px.w(), 600);
  EXPECT_TRUE(Near(px.At(40, 384), {0, 0, 0}, 2)) << "left bar " << Str(px.At(40, 384));
  EXPECT_TRUE(Near(px.At(560, 384), {0, 0, 0}, 2)) << "right bar " << Str(px.At(560, 384));
  EXPECT_TRUE(Near(px.At(90, 700), {0, 0, 255}, 2)) << "the gradient stays inside the view " << Str(px.At(90, 700));
  // The disc: centre (84 + 360 * 0.6, 640 * 0.6) = (300, 384), radius 60.
  EXPECT_TRUE(Near(px.At(300, 384), {255, 0, 0}, 2));
  EXPECT_TRUE(Near(px.At(300 + 57, 384), {255, 0, 0}, 8)) << "inside its edge " << Str(px.At(357, 384));
  EXPECT_TRUE(Near(px.At(300 + 63, 384), {0, 0, 255}, 8)) << "outside its edge " << Str(px.At(363, 384));
}

TEST(SdlSoftwarePath, LetterBoxesTheVirtualScreenInAWiderWindow) {
  // 1000 x 1280: the virtual screen keeps its shape, centred between bars 140 px wide.
  auto platform = sdltest::MakeOffscreen(1000, 1280, true);
  if (!platform) GTEST_SKIP() << "SDL cannot start even with the offscreen video driver";
  ASSERT_TRUE(platform->renderer().softwarePath());
  platform->RenderFrame([&](DrawList& l) {
    l.RoundRect(DrawSpace::Interface, 0, {360, 640}, {720, 1280}, 0, kBlue);
    l.Circle(DrawSpace::Interface, 1, {10, 10}, 8, kRed);
  });
  Pixels px(platform->sdlRenderer());
  ASSERT_EQ(px.w(), 1000);
  EXPECT_TRUE(Near(px.At(60, 640), {0, 0, 0}, 2)) << "left bar " << Str(px.At(60, 640));
  EXPECT_TRUE(Near(px.At(940, 640), {0, 0, 0}, 2)) << "right bar " << Str(px.At(940, 640));
  EXPECT_TRUE(Near(px.At(500, 640), {0, 0, 255}, 2)) << "the view";
  EXPECT_TRUE(Near(px.At(150, 10), {255, 0, 0}, 16)) << "its top left corner " << Str(px.At(150, 10));
}

#endif  // RINGSIP_HAVE_SDL
