/*
 * Draws the object as one circle, filled from its material if it has one.
 */
#include "look/DiscLook.h"

#include <cmath>

namespace ringsip {

void DiscLook::Emit(eng::DrawList& out) const {
  if (!visible) return;
  const eng::Vec2 scale = transform().lossyScale();
  // A scale of 2 by 4 triples the radius; mirrored axes count by size.
  const float r = radius * 0.5f * (std::fabs(scale.x) + std::fabs(scale.y));
  out.Circle(space, layer, transform().position().xy(), r, material ? material->color : color, outline,
             outline.a > 0 ? 0.06f : 0.0f);
}

}  // namespace ringsip
