/*
 * Takes shapes in unit-box coordinates, maps them through one affine map and appends them to a
 * draw list. The constructor measures the map once. Circles, boxes and ring sectors then go to the
 * list whole when both axes scale alike; otherwise their outline is sampled into buf_ and sent by
 * EmitPoly or EmitStroke, the way the free-form shapes go. The shapes share that one buffer, so
 * each batch of points must be emitted before the next is written.
 */
#include "kit/PicturePen.h"

#include <algorithm>
#include <cmath>

namespace kit {

using eng::Color;
using eng::Vec2;

namespace {

Vec2 Dir(float deg) { return {std::cos(deg * eng::kDeg2Rad), std::sin(deg * eng::kDeg2Rad)}; }

// Segments for a curve of `spanDeg` on a radius of `rPx` output units: finer on big shapes.
int CurveSegments(float rOut, float spanDeg, int most) {
  // Callers pass the scaled diameter. From 12.5 units up the density stays at 0.25 per degree, so
  // a full turn takes 90 segments; at 3 and below it stays at 0.06, which gives 22.
  const float perDeg = std::clamp(rOut * 0.02f, 0.06f, 0.25f);
  return std::clamp(static_cast<int>(std::ceil(std::fabs(spanDeg) * perDeg)), 3, most);
}

}  // namespace

PicturePen::PicturePen(eng::DrawList& out, const eng::Affine2& place, eng::DrawSpace space, int layer, Color tint)
    : out_(out), place_(place), space_(space), layer_(layer), tint_(tint) {
  // (a, b) is where the local x axis lands and (c, d) the y axis. The map counts as similar when
  // both have nearly equal length and stand at right angles. The tolerance is relative to the
  // longer one, so the answer does not depend on the picture's size.
  const float sx2 = place.a * place.a + place.b * place.b;
  const float sy2 = place.c * place.c + place.d * place.d;
  const float dot = place.a * place.c + place.b * place.d;
  const float det = place.a * place.d - place.b * place.c;
  const float big = std::max(sx2, sy2);
  similar_ = big > 0 && std::fabs(sx2 - sy2) <= 1e-3f * big && std::fabs(dot) <= 1e-3f * big;
  flip_ = det < 0;
  // The geometric mean of the two scales: a map stretching 4 by 1 gives 2. Stroke widths and
  // segment counts use it even when the axes differ.
  scale_ = std::sqrt(std::fabs(det));
  axisDeg_ = std::atan2(place.b, place.a) * eng::kRad2Deg;
}

Color PicturePen::Resolve(Color c) const {
  // Tested before the mode, so kFill gives the plain tint under Multiply too and its -1 components
  // never reach the products below.
  if (c == kFill) return tint_;
  if (mode_ == TintMode::FillRegion) return {c.r, c.g, c.b, c.a * tint_.a};
  return {c.r * tint_.r, c.g * tint_.g, c.b * tint_.b, c.a * tint_.a};
}

void PicturePen::EmitPoly(int n, Color fill) {
  if (n < 3 || fill.a <= 0) return;
  out_.Polygon(space_, layer_, buf_.data(), static_cast<uint32_t>(n), fill);
}

void PicturePen::EmitStroke(int n, float width, Color color, bool closed) {
  if (n < 2 || color.a <= 0) return;
  // Repeats the first point at index n. This is what the extra slot in buf_ is for: a closed
  // contour may have up to kMaxPoints points.
  if (closed) buf_[static_cast<size_t>(n++)] = buf_[0];
  out_.Polyline(space_, layer_, buf_.data(), static_cast<uint32_t>(n), width * scale_, color);
}

void PicturePen::Circle(Vec2 c, float r, Color fill, Color outline, float outlineWidth) {
  fill = Resolve(fill);
  // Without a width the outline becomes clear, so the alpha tests below need not look at the width
  // again.
  outline = outlineWidth > 0 ? Resolve(outline) : Color::Clear();
  if (r <= 0 || (fill.a <= 0 && outline.a <= 0)) return;
  if (similar_) {
    out_.Circle(space_, layer_, Map(c), r * scale_, fill, outline, outlineWidth * scale_);
    return;
  }
  const int n = CurveSegments(r * scale_ * 2, 360, kMaxPoints - 1);
  for (int i = 0; i < n; ++i) buf_[static_cast<size_t>(i)] = Map(c + Dir(360.0f * i / n) * r);
  EmitPoly(n, fill);
  if (outline.a > 0) {
    // The path is pulled in by half the width so that the stroke's outer edge stays at r: for r
    // 0.5 and width 0.1 it runs at 0.45 and covers 0.4 to 0.5.
    const float rr = r - outlineWidth * 0.5f;
    for (int i = 0; i < n; ++i) buf_[static_cast<size_t>(i)] = Map(c + Dir(360.0f * i / n) * rr);
    EmitStroke(n, outlineWidth, outline, true);
  }
}

void PicturePen::Glow(Vec2 c, float r, Color color) {
  color = Resolve(color);
  if (r <= 0 || color.a <= 0) return;
  out_.Circle(space_, layer_, Map(c), r * scale_, color, Color::Clear(), 0, eng::BlendMode::Additive);
}

void PicturePen::Ellipse(Vec2 c, float rx, float ry, Color fill, float rotationDeg) {
  fill = Resolve(fill);
  if (rx <= 0 || ry <= 0 || fill.a <= 0) return;
  const int n = CurveSegments(std::max(rx, ry) * scale_ * 2, 360, kMaxPoints - 1);
  // ay is ax turned by 90 degrees. The radii are applied along these axes before Map, so the
  // ellipse turns in local space and is stretched afterwards.
  const Vec2 ax = Dir(rotationDeg), ay{-ax.y, ax.x};
  for (int i = 0; i < n; ++i) {
    const Vec2 u = Dir(360.0f * i / n);
    buf_[static_cast<size_t>(i)] = Map(c + ax * (u.x * rx) + ay * (u.y * ry));
  }
  EmitPoly(n, fill);
}

void PicturePen::Rect(Vec2 c, Vec2 size, float corner, Color fill, Color outline, float outlineWidth,
                      float rotationDeg) {
  fill = Resolve(fill);
  outline = outlineWidth > 0 ? Resolve(outline) : Color::Clear();
  if (size.x <= 0 || size.y <= 0 || (fill.a <= 0 && outline.a <= 0)) return;
  // A corner cannot exceed half the shorter side: a 0.4 by 0.2 box allows at most 0.1.
  corner = std::clamp(corner, 0.0f, 0.5f * std::min(size.x, size.y));
  if (similar_) {
    out_.RoundRect(space_, layer_, Map(c), size * scale_, corner * scale_, fill, outline, outlineWidth * scale_,
                   MapAngle(rotationDeg));
    return;
  }
  const Vec2 ax = Dir(rotationDeg), ay{-ax.y, ax.x};
  const int seg = corner > 0 ? 5 : 0;
  // Listed in the order in which the contour's angle passes the quadrants from 0 degrees, so that
  // corner k owns the arc from 90k to 90k + 90.
  const Vec2 centres[4] = {{size.x * 0.5f - corner, size.y * 0.5f - corner},
                           {-size.x * 0.5f + corner, size.y * 0.5f - corner},
                           {-size.x * 0.5f + corner, -size.y * 0.5f + corner},
                           {size.x * 0.5f - corner, -size.y * 0.5f + corner}};
  // Writes the box's outline, moved inwards by inset, into buf_ and returns its point count: 24
  // with rounded corners, 4 without.
  auto contour = [&](float inset) {
    int n = 0;
    for (int k = 0; k < 4; ++k) {
      for (int i = 0; i <= seg; ++i) {
        const float deg = 90.0f * k + (seg ? 90.0f * i / seg : 45.0f);
        const Vec2 d = Dir(deg);
        const float rr = std::max(0.0f, corner - inset);
        Vec2 p = centres[k] + d * rr;
        // A square corner has a single direction, at 45 degrees, whose signs tell which way is
        // inwards on each axis.
        if (seg == 0) p = centres[k] + Vec2{d.x > 0 ? -inset : inset, d.y > 0 ? -inset : inset};
        buf_[static_cast<size_t>(n++)] = Map(c + ax * p.x + ay * p.y);
      }
    }
    return n;
  };
  // The fill is emitted before the second contour call overwrites the buffer.
  EmitPoly(contour(0), fill);
  if (outline.a > 0) EmitStroke(contour(outlineWidth * 0.5f), outlineWidth, outline, true);
}

void PicturePen::Ring(Vec2 c, float innerR, float outerR, float startDeg, float spanDeg, Color fill, Color rim) {
  fill = Resolve(fill);
  rim = Resolve(rim);
  innerR = std::max(0.0f, innerR);
  if (outerR <= innerR || spanDeg <= 0 || (fill.a <= 0 && rim.a <= 0)) return;
  spanDeg = std::min(spanDeg, 360.0f);
  if (similar_) {
    // A mirrored map reverses the sweep, so the local end becomes the start: with axis 0, start 10
    // and span 30, local 10 to 40 turns into -40 to -10.
    const float start = flip_ ? axisDeg_ - startDeg - spanDeg : axisDeg_ + startDeg;
    out_.Sector(space_, layer_, Map(c), innerR * scale_, outerR * scale_, start, spanDeg, fill, rim);
    return;
  }
  // Stretched: a strip of quads (a pie when there is no hole).
  const int n = CurveSegments(outerR * scale_ * 2, spanDeg, 48);
  for (int i = 0; i < n; ++i) {
    const float a0 = startDeg + spanDeg * i / n, a1 = startDeg + spanDeg * (i + 1) / n;
    buf_[0] = Map(c + Dir(a0) * innerR);
    buf_[1] = Map(c + Dir(a0) * outerR);
    buf_[2] = Map(c + Dir(a1) * outerR);
    buf_[3] = Map(c + Dir(a1) * innerR);
    // With no hole buf_[0] is the centre itself, and the first three points already make the
    // wedge.
    EmitPoly(innerR > 0 ? 4 : 3, fill);
  }
}

void PicturePen::Poly(std::initializer_list<Vec2> pts, Color fill) {
  Poly(pts.begin(), static_cast<int>(pts.size()), fill);
}

void PicturePen::Poly(const Vec2* pts, int n, Color fill) {
  // A longer list is cut to its first kMaxPoints points, which keeps the writes inside buf_.
  n = std::min(n, kMaxPoints);
  for (int i = 0; i < n; ++i) buf_[static_cast<size_t>(i)] = Map(pts[i]);
  EmitPoly(n, Resolve(fill));
}

void PicturePen::Line(std::initializer_list<Vec2> pts, float width, Color color) {
  Line(pts.begin(), static_cast<int>(pts.size()), width, color);
}

void PicturePen::Line(const Vec2* pts, int n, float width, Color color) {
  n = std::min(n, kMaxPoints);
  for (int i = 0; i < n; ++i) buf_[static_cast<size_t>(i)] = Map(pts[i]);
  EmitStroke(n, width, Resolve(color), false);
}

void PicturePen::Arc(Vec2 c, float r, float startDeg, float spanDeg, float width, Color color) {
  // A negative span is allowed and runs the other way; CurveSegments works from its absolute
  // value.
  if (r <= 0 || spanDeg == 0) return;
  // n segments need n + 1 points, hence the lower cap.
  const int n = CurveSegments(r * scale_ * 2, spanDeg, kMaxPoints - 2);
  for (int i = 0; i <= n; ++i) buf_[static_cast<size_t>(i)] = Map(c + Dir(startDeg + spanDeg * i / n) * r);
  EmitStroke(n + 1, width, Resolve(color), false);
}

void PicturePen::Star(Vec2 c, float outerR, float innerR, int points, float rotationDeg, Color fill) {
  const Color col = Resolve(fill);
  if (points < 3 || col.a <= 0) return;
  points = std::min(points, 16);
  // Notches lie half a step from the tips: five points give a step of 72, so a tip at -90 has its
  // notches at -126 and -54.
  const float step = 360.0f / points;
  // The centre polygon through the notches, then a kite per tip over it.
  for (int i = 0; i < points; ++i)
    buf_[static_cast<size_t>(i)] = Map(c + Dir(rotationDeg + step * (i + 0.5f)) * innerR);
  // Must be emitted here, because the kites reuse the first four slots of buf_.
  EmitPoly(points, col);
  for (int i = 0; i < points; ++i) {
    const float tip = rotationDeg + step * i;
    buf_[0] = Map(c + Dir(tip) * outerR);
    buf_[1] = Map(c + Dir(tip + step * 0.5f) * innerR);
    buf_[2] = Map(c);
    buf_[3] = Map(c + Dir(tip - step * 0.5f) * innerR);
    EmitPoly(4, col);
  }
}

}  // namespace kit
