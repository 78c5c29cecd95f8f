/*
 * Keeps a short run of local points and, on Emit, maps them to world space as one tinted polyline.
 */
#include "engine/Line.h"

#include <algorithm>

namespace eng {

void LineRenderer::SetPositions(const Vec2* pts, int n) {
  count_ = pts ? std::clamp(n, 0, kMaxPoints) : 0;
  for (int i = 0; i < count_; ++i) pts_[static_cast<size_t>(i)] = pts[i];
}

void LineRenderer::Emit(DrawList& out) const {
  if (count_ < 2) return;
  const Affine2 m = transform().WorldMatrix();
  std::array<Vec2, kMaxPoints> world;
  for (int i = 0; i < count_; ++i) world[static_cast<size_t>(i)] = m.Apply(pts_[static_cast<size_t>(i)]);
  const Color base = material ? material->color : Color::White();
  const Color c{base.r * color.r, base.g * color.g, base.b * color.b, base.a * color.a};
  float w = width;
  // With scale (2, 3) and a line along x, the area scale 6 over the length scale 2 makes the width
  // 3 times larger. When first and last points coincide there is no direction, so up is used.
  if (widthFollowsScale) {
    const Vec2 along = pts_[static_cast<size_t>(count_ - 1)] - pts_[0];
    w *= m.WidthAcross(along.x == 0 && along.y == 0 ? Vec2{0, 1} : along);
  }
  out.Polyline(space, layer, world.data(), static_cast<uint32_t>(count_), w, c);
}

}  // namespace eng
