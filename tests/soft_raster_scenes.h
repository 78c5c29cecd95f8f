#pragma once
// Scenes for the CPU rasteriser's tests, written once for either build of it (the SSE2 loops or
// the one-pixel-at-a-time ones, which are different classes: see platform/soft/SoftLanes.h).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/Draw.h"
#include "engine/Math.h"

namespace softscenes {

inline constexpr float kTurn = 2 * eng::kPi;

// A bit of everything, twice over the band boundaries: the backdrop of a play screen (gradient,
// bands, a stepped additive glow), rings with rims, arcs, boxes, a polygon, strokes and a label.
template <class Raster>
void BusyScene(Raster& r, float t, eng::Color top = eng::Color::Hex(0x1B1640)) {
  using eng::BlendMode;
  using eng::Color;
  const Color white{1, 1, 1, 1}, green{0, 1, 0, 1}, none{0, 0, 0, 0};
  r.FillVerticalGradient(top, Color::Hex(0x3A2C6E));
  for (int i = 0; i < 8; ++i)
    r.RoundRect({90, 12.5f + 25 * i}, {1, 0}, {100, 14}, 0, Color::Hex(0x201850 + i * 0x030203), none, 0,
                BlendMode::Alpha);
  for (int i = 0; i < 12; ++i)
    r.Annulus({90, 110}, 0, 80 * (1 - i / 13.0f), 0, kTurn, true, Color::Hex(0x6C63FF, 0.02f), none, 0, false, false,
              BlendMode::Additive);
  for (int i = 0; i < 3; ++i) {
    const Color c = Color::Hex(i == 1 ? 0x3DDCFF : 0xFF8A3D, i == 0 ? 1.0f : 0.6f);
    r.Annulus({90, 110}, 30.0f + 22 * i, 44.0f + 22 * i, 0, kTurn, true, c, white, 2, true, true, BlendMode::Alpha);
    r.Annulus({90, 110}, 30.0f + 22 * i, 44.0f + 22 * i, t + i, t + i + 1.2f, false, Color::Hex(0x20202A),
              Color::Hex(0xFF3B5C), 2, true, true, BlendMode::Alpha);
  }
  r.RoundRect({140, 40}, {std::cos(t), std::sin(t)}, {30, 12}, 8, Color{1, 1, 1, 0.9f}, Color::Hex(0xFFD23F), 3,
              BlendMode::Alpha);
  const eng::Vec2 star[] = {{20, 150}, {35, 190}, {0, 165}, {40, 165}, {5, 190}};
  r.Polygon(star, 5, Color::Hex(0xFFD23F), BlendMode::Alpha);
  const eng::Vec2 zig[] = {{10, 60}, {60, 20 + 10 * t}, {110, 70}, {170, 30}};
  r.Polyline(zig, 4, 7, Color{1, 1, 1, 0.5f}, BlendMode::Alpha);
  r.Polyline(zig, 4, 3, Color{1, 0.6f, 0.2f, 0.7f}, BlendMode::Additive);
  uint8_t label[40 * 12];
  for (int i = 0; i < 40 * 12; ++i) label[i] = static_cast<uint8_t>((i * 37) & 0xFF);
  r.Coverage(label, 40, 12, 40, {70, 60}, {40, 12}, 0, {70, 60}, white, BlendMode::Alpha);
  r.Coverage(label, 40, 12, 40, {70, 90}, {40, 12}, 20 * t, {90, 96}, green, BlendMode::Additive);
}

// What the busy scene leaves out: additive arcs with rims on every edge, rings and boxes cut by
// the buffer's right side (the last one to three pixels of a row), an additive turned box, a
// stroke thinner than a pixel, and opaque and see-through fills of part of the buffer.
template <class Raster>
void EdgeScene(Raster& r, float t) {
  using eng::BlendMode;
  using eng::Color;
  for (int i = 0; i < 3; ++i)
    r.Annulus({60 + 10.0f * i, 50}, 3.0f + 7 * i, 25.0f + 9 * i, 2 * t + i, 2 * t + i + 4.2f, false,
              Color::Hex(0x20A02A, 0.7f), Color::Hex(0xFF3B5C, 0.5f), 3, i == 1, i != 2, BlendMode::Additive);
  const float right = static_cast<float>(r.width());
  r.Annulus({right - 6.3f, 70 + 9 * t}, 4, 26, 0, kTurn, true, Color::Hex(0x3DDCFF, 0.8f), Color::Hex(0xFFFFFF), 2,
            true, false, BlendMode::Alpha);
  r.Annulus({right - 1.7f, 150}, 0, 19.5f, 0, kTurn, true, Color::Hex(0xFF8A3D, 0.4f), Color{0, 0, 0, 0}, 0, false,
            false, BlendMode::Additive);
  r.RoundRect({right - 10, 120}, {std::cos(t), std::sin(t)}, {25, 9}, 5, Color{1, 0, 1, 0.5f},
              Color::Hex(0xFFD23F, 0.4f), 3, BlendMode::Additive);
  const eng::Vec2 zig[] = {{10, 60}, {60, 20 + 10 * t}, {110, 70}, {right - 0.5f, 30}};
  r.Polyline(zig, 4, 0.4f, Color{1, 0.6f, 0.2f, 0.7f}, BlendMode::Alpha);
  r.FillRect(Color{0.2f, 0.3f, 0.4f, 1}, 3, 170, 77, 181);
  r.FillVerticalGradient(Color{0.2f, 0.3f, 0.4f, 0.5f}, Color{0.9f, 0.3f, 0.1f, 0.7f}, 100, 150,
                         r.width() - 1, 199);
}

// Four pictures of both scenes, one after the other: three frames drawn in bands (the second
// keeps the backdrop, the third reuses it) and one drawn shape by shape.
template <class Raster>
std::vector<uint32_t> BothScenesInFrames(int width, int height, int workers) {
  Raster r(width, height, workers);
  std::vector<uint32_t> out;
  for (int f = 0; f < 4; ++f) {
    const float t = 0.37f * static_cast<float>(f);
    const bool framed = f < 3;
    if (framed) r.BeginFrame();
    r.Clear(eng::Color::Black());
    BusyScene(r, t);
    EdgeScene(r, t);
    if (framed) r.EndFrame();
    out.insert(out.end(), r.pixels(), r.pixels() + static_cast<size_t>(width) * height);
  }
  return out;
}

// The same drawn by the build with the one-pixel-at-a-time loops (soft_raster_scalar.cpp), and
// whether that build really has them.
std::vector<uint32_t> BothScenesInFramesScalar(int width, int height, int workers);
bool ScalarBuildTakesOnePixelAtATime();

}  // namespace softscenes
