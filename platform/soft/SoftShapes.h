#pragma once
// Shapes of the CPU drawing path, drawn a row at a time into one band of a picture. Each row of a
// shape is cut into the run of pixels that lie deep inside (one colour, blended as a run) and the
// pixels near its edges, whose coverage is computed exactly enough to anti-alias over one pixel:
//   rings, sectors, discs  signed distances to the two circles and the two cap lines
//   stacked glows          plain additive discs round one centre, added in one pass
//   rounded boxes          the signed distance of a rounded box, turned by its rotation
//   polygons               the area each pixel has inside the outline (accumulated per cell)
//   polylines              distance to each segment, united into a coverage mask, then blended once
//   coverage images        8-bit coverage (a line of text), tinted, straight or turned and stretched
// Every function draws only the rows and columns of the box it is given.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "engine/Math.h"
#include "platform/soft/SoftLanes.h"
#include "platform/soft/SoftPixels.h"

namespace ringsip::soft::inline RINGSIP_SOFT_LANES::detail {

using eng::Vec2;

constexpr float kTwoPi = 2 * eng::kPi;
constexpr float kH = 0.5f;       // half of the one-pixel anti-aliased edge
constexpr float kSectorRim = 2;  // px, the rim of a sector

// Where one band is drawn: the target's rows [y0, y1) and that thread's coverage mask.
struct Target {
  uint32_t* px;  // row pxY0 of the picture
  int pxY0;
  int stride;  // pixels between rows
  int w, h;    // the whole picture
  int y0, y1;
  float* mask;
  int maskStride;
  uint32_t* Row(int y) const { return px + static_cast<ptrdiff_t>(y - pxY0) * stride; }
  float* MaskRow(int r) const { return mask + static_cast<size_t>(r) * maskStride; }
};

struct Box {
  int x0, y0, x1, y1;  // inclusive
};

inline bool ClipBox(float x0, float y0, float x1, float y1, int w, int cy0, int cy1, Box& out) {
  // NaN bounds fail every comparison and are culled with the rest.
  if (!(x1 >= 0 && y1 >= static_cast<float>(cy0) && x0 < static_cast<float>(w) && y0 < static_cast<float>(cy1) &&
        x0 <= x1 && y0 <= y1))
    return false;
  out.x0 = std::max(0, static_cast<int>(std::floor(x0)));
  out.y0 = std::max(cy0, static_cast<int>(std::floor(y0)));
  out.x1 = std::min(w - 1, static_cast<int>(std::floor(x1)));
  out.y1 = std::min(cy1 - 1, static_cast<int>(std::floor(y1)));
  return out.x0 <= out.x1 && out.y0 <= out.y1;
}

// A ring between two circles, whole or cut by two cap lines, with rims along its edges.
struct RingShape {
  Vec2 c;
  float rin, rout;
  bool full, wedge;  // wedge: a span of at most half a turn (inside both cap lines)
  Vec2 n0, n1;       // inward normals of the start and end cap lines
  Paint fill, rim;
  bool hasRim, innerRim, capRim;
  float rw, wc;  // rim widths along the circles and along the caps
  bool operator==(const RingShape&) const = default;
};

// A box turned by its axes, with rounded corners and an outline inside its edge.
struct BoxShape {
  Vec2 c, ax, ay;  // centre, local x and y axes (unit)
  float hx, hy, r;
  Paint fill, line;
  bool hasLine;
  float lw;
  bool operator==(const BoxShape&) const = default;
};

// An 8-bit coverage image placed on the picture.
struct ImageShape {
  int w, h;  // bytes are packed, w per row
  Vec2 origin, size, pivot;
  float angle;  // degrees, clockwise on screen
  bool straight;
  int ox, oy;  // straight: whole-pixel origin
  bool operator==(const ImageShape&) const = default;
};

// A ring (`kAdd`: additive, else alpha blended).
template <bool kAdd>
void DrawRing(const Target& t, const RingShape& s, const Box& box);

// Additive discs of one colour round one centre, drawn one after another (a soft glow in steps),
// drawn in one pass: adding amounts that are never negative, saturating each time, gives the same
// as adding their sum once, so every pixel comes out exactly as if the discs were drawn in turn.
// `radii` are sorted from the largest down; at most kMaxStack of them.
constexpr int kMaxStack = 32;
void DrawStack(const Target& t, Vec2 c, const float* radii, int n, const Paint& paint, const Box& box);

template <bool kAdd>
void DrawBox(const Target& t, const BoxShape& s, const Box& box);

// A filled outline (non-zero winding), through the band's coverage mask (left all zero). Its
// coverage is worked out over `box` (from its corner: the same box gives the same pixels to the
// last bit) and blended over the pixels of `blend`, a box inside it.
template <bool kAdd>
void DrawPolygon(const Target& t, const Vec2* pts, int n, const Paint& p, const Box& box, const Box& blend);

// A stroke of half width `hw` (at least half a pixel) along `pts` (no repeated points, at least
// two): round joins, flat ends, overlaps blended once; through the band's coverage mask.
template <bool kAdd>
void DrawPolyline(const Target& t, const Vec2* pts, int n, float hw, const Paint& p, const Box& box);

// A coverage image of `s.w` x `s.h` packed bytes.
template <bool kAdd>
void DrawImage(const Target& t, const uint8_t* alpha, const ImageShape& s, const Paint& p, const Box& box);

}  // namespace ringsip::soft::inline RINGSIP_SOFT_LANES::detail
