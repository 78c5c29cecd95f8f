#pragma once
// Where the virtual 720 x 1280 screen sits in an output of any shape: as large as fits, centred,
// with bars beside it (or above and below). The desktop window's renderer and the browser's
// canvas place it the same way, so a window and a page of one size show the same pixels.
#include <algorithm>
#include <cmath>

#include "engine/Math.h"
#include "platform/soft/SoftRenderer.h"

namespace ringsip::soft {

struct View {
  int x = 0, y = 0, w = 0, h = 0;  // output pixels
  float scale = 1;                 // output pixels per virtual pixel
  bool operator==(const View&) const = default;
};

// The view of the virtual screen in an output of `outW` x `outH` pixels (at least one of each).
inline View Letterbox(int outW, int outH) {
  outW = std::max(1, outW);
  outH = std::max(1, outH);
  // The scale of the side that fits, as the desktop's renderer works it out (a float quotient).
  const float sx = static_cast<float>(outW) / kVirtualW, sy = static_cast<float>(outH) / kVirtualH;
  const float s = std::min(sx, sy);
  View v;
  v.scale = std::max(0.05f, s);
  v.w = std::max(1, std::min(outW, static_cast<int>(std::lround(kVirtualW * s))));
  v.h = std::max(1, std::min(outH, static_cast<int>(std::lround(kVirtualH * s))));
  v.x = (outW - v.w) / 2;
  v.y = (outH - v.h) / 2;
  return v;
}

// A mouse position in output pixels as a virtual-screen position (outside the view it lies off
// the screen, as the window's mouse does).
inline eng::Vec2 MouseToVirtual(const View& v, float x, float y) {
  return {(x - v.x) / v.scale, (y - v.y) / v.scale};
}

// A finger in output pixels as a virtual-screen position: as a phone's touch, held to the screen
// and on the same grid as the window's fingers (0 to 719 across, 0 to 1279 down).
inline eng::Vec2 FingerToVirtual(const View& v, float x, float y) {
  const float nx = eng::Clamp01((x - v.x) / std::max(1, v.w));
  const float ny = eng::Clamp01((y - v.y) / std::max(1, v.h));
  return {nx * (kVirtualW - 1), ny * (kVirtualH - 1)};
}

}  // namespace ringsip::soft
