#pragma once
// The stand-in looks of the play field's builder: what the gameplay objects wear until the finished
// looks (DressPlayField) replace them, and all they wear in a bare headless field.
#include "engine/Draw.h"
#include "engine/Math.h"
#include "engine/Object.h"

namespace ringsip {

// A filled disc: the stand-in look of pickups, rewards, avatars, markers and decorations. With a
// material, its "_Color" is the fill (an avatar's fill follows the ring being drawn in).
class DiscLook : public eng::Renderer {
 public:
  float radius = 0.4f;
  eng::Color color = eng::Color::White();
  eng::MaterialRef material;  // overrides `color` when set
  eng::Color outline = eng::Color::Clear();
  void Emit(eng::DrawList& out) const override;
};

// The glow around the waiting reward box; the collectible manager finds it by its name.
class Halo : public DiscLook {};

}  // namespace ringsip
