#pragma once
// A ring-sector mesh: an annulus sector around the object's origin from `startAngle`
// counter-clockwise over `angleSpan` degrees, turned by the object's world rotation, filled with
// the "_Color" of `Mat`. Rings (360 degrees down to 0) and enemy arcs both draw with it. When the
// object also carries a SectorCollider, the collider follows the sector's angles and radii.
#include "engine/Draw.h"
#include "engine/Math.h"
#include "engine/Object.h"

namespace eng {
class SectorCollider;
}

class RollObjectPie : public eng::Renderer {
 public:
  float startAngle = 0;     // degrees
  float angleSpan = 360;    // degrees; 0 or less draws nothing
  float innerRadius = 8.5f;  // local units
  float outerRadius = 9.5f;
  eng::MaterialRef Mat;     // "_Color" of the sector; white when none
  eng::Color rim = eng::Color::Clear();  // edge colour, alpha 0 for none
  // Collider kept in step with the sector; taken from the same object on creation when unset.
  eng::SectorCollider* Collider = nullptr;

  void SetAngleSpan(float span);
  void SetStartAngle(float angle);
  void SetRadii(float inner, float outer);
  // Centre of the world-space bounding box of the sector; the origin when there is no mesh
  // (span 0 or less).
  eng::Vec3 GetBoundCenter() const;
  bool HasMesh() const { return angleSpan > 0 && outerRadius > 0; }
  eng::Color FillColor() const { return Mat ? Mat->color : eng::Color::White(); }

  void Emit(eng::DrawList& out) const override;

 protected:
  void Awake() override;

 private:
  void SyncCollider();
};
