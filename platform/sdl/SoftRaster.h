#pragma once
// The CPU drawing path of the desktop back end: draws the primitives of an eng::DrawList straight
// into a 32-bit pixel buffer (0xAARRGGBB, alpha always 255), for SDL's software renderer, where
// triangles through SDL_RenderGeometry cost tens of milliseconds a frame.
//
// Shapes are drawn a row at a time. Each row of a shape is cut into the run of pixels that lie
// deep inside (one colour, blended as a run) and the pixels near its edges, whose coverage is
// computed exactly enough to anti-alias over one pixel:
//   Sector, Circle      signed distances to the two circles and the two cap lines
//   RoundRect           the signed distance of a rounded box, turned by its rotation
//   Polygon             the area each pixel has inside the outline (accumulated per cell)
//   Polyline            distance to each segment, united into a coverage mask, then blended once
//   Text                the 8-bit coverage of a line from the text cache, tinted
// Everything outside the clip rows or the buffer is culled by its bounding box first.
//
// Blending follows SDL's blend modes on 8-bit channels: Alpha is src * a + dst * (1 - a),
// Additive is dst + src * a (saturating). The meaning of every command (angles, rims, outlines
// inside the shape, flat polyline ends, round joins) is the one written in SdlRenderer.h, and the
// results match the accelerated path to within a step or two of a channel.
//
// All buffers are made by the constructor: drawing allocates nothing. Output depends only on the
// commands, never on timing.
#include <cstdint>
#include <vector>

#include "engine/Draw.h"
#include "engine/Math.h"

namespace ringsip::sdl {

class SoftRaster {
 public:
  struct Stats {
    int shapes = 0;  // shapes that reached the buffer
    int culled = 0;  // shapes dropped by their bounding box (off the buffer or empty)
  };

  SoftRaster(int width, int height);
  SoftRaster(const SoftRaster&) = delete;
  SoftRaster& operator=(const SoftRaster&) = delete;

  int width() const { return w_; }
  int height() const { return h_; }
  const uint32_t* pixels() const { return px_.data(); }
  int pitchBytes() const { return w_ * 4; }
  // 0xAARRGGBB of one pixel (no bounds check beyond an assert-free clamp to the buffer).
  uint32_t At(int x, int y) const;

  // Rows [y0, y1) are drawn, the rest left alone (the whole buffer by default).
  void SetClipRows(int y0, int y1);

  void Clear(eng::Color c);
  // A vertical gradient over the whole buffer: row centres interpolate from `top` (y = 0) to
  // `bottom` (y = height), blended by their alpha.
  void FillVerticalGradient(eng::Color top, eng::Color bottom);

  // Draws a Sector, Circle, RoundRect, Polygon or Polyline command mapped into buffer pixels by
  // `m`, its colours multiplied by `tint`. Text and Picture are the caller's business (they need
  // the text cache and the picture painter): for them it returns false and draws nothing.
  bool Draw(const eng::DrawCmd& c, const eng::Affine2& m, const eng::Vec2* points, eng::Color tint);

  // ---- shapes in buffer pixels, y down ----

  // Ring between `rin` and `rout` from angle `a0` to `a1` (radians, a1 > a0, increasing towards
  // +y), or the whole ring when `full`. A rim band of `rimW` runs along the outer edge, along the
  // inner one when `rimInner` (and rin > 0) and along the caps when `rimCaps`.
  void Annulus(eng::Vec2 c, float rin, float rout, float a0, float a1, bool full, eng::Color fill, eng::Color rim,
               float rimW, bool rimInner, bool rimCaps, eng::BlendMode blend);
  // Box centred on `c` with half sizes `half`, its local x axis along the unit vector `xAxis`,
  // corner radius `radius`, and an outline band of `outlineW` inside its edge.
  void RoundRect(eng::Vec2 c, eng::Vec2 xAxis, eng::Vec2 half, float radius, eng::Color fill, eng::Color outline,
                 float outlineW, eng::BlendMode blend);
  // Filled outline (non-zero winding; any orientation).
  void Polygon(const eng::Vec2* pts, int n, eng::Color fill, eng::BlendMode blend);
  // Stroke of `width` along the points: round joins, flat ends. Thinner than a pixel it is drawn
  // a pixel wide and fainter. Overlapping parts are blended once.
  void Polyline(const eng::Vec2* pts, int n, float width, eng::Color color, eng::BlendMode blend);
  // An 8-bit coverage image (for example one line of text), `srcW` x `srcH` with rows `pitch`
  // bytes apart, tinted by `color`, stretched over the box at `origin` of `size`, and turned
  // `angleDeg` clockwise on screen about `pivot`. Unturned and unstretched, it lands on whole
  // pixels (the origin rounded), as sharp as it was rasterised.
  void Coverage(const uint8_t* alpha, int srcW, int srcH, int pitch, eng::Vec2 origin, eng::Vec2 size,
                float angleDeg, eng::Vec2 pivot, eng::Color color, eng::BlendMode blend);

  const Stats& stats() const { return stats_; }
  void ResetStats() { stats_ = {}; }

 private:
  struct Box {
    int x0, y0, x1, y1;  // inclusive pixel rows and columns, already clipped
  };
  struct AnnulusShape;
  struct BoxShape;

  // Clips the float bounds to the buffer and the clip rows; false (and counted as culled) when
  // nothing is left.
  bool ClipBox(float x0, float y0, float x1, float y1, Box& out);
  template <bool kAdd>
  void DrawAnnulus(const AnnulusShape& s, const Box& box);
  template <bool kAdd>
  void DrawBox(const BoxShape& s, const Box& box);
  template <bool kAdd>
  void BlendMask(const Box& box, eng::Color color);
  template <bool kAdd>
  void BlendCoverage(const uint8_t* alpha, int srcW, int srcH, int pitch, eng::Vec2 origin, eng::Vec2 size,
                     float angleDeg, eng::Vec2 pivot, eng::Color color);
  void AccumulateEdge(eng::Vec2 p0, eng::Vec2 p1, const Box& box);

  int w_, h_;
  int clipY0_, clipY1_;
  std::vector<uint32_t> px_;
  // Polygon areas and polyline coverage over a shape's box, one float a pixel plus two spare
  // columns; left all zero after every shape.
  std::vector<float> mask_;
  int maskStride_;
  std::vector<eng::Vec2> pts_;
  Stats stats_;
};

}  // namespace ringsip::sdl
