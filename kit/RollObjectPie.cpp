/*
 * Draws a ring sector from angles and radii held in local units and copies the same numbers to an
 * optional sector collider. Awake and the setters do that copying. Emit and GetBoundCenter read
 * the fields afresh and apply the object's world matrix themselves, so the two agree on where the
 * sector lies.
 */
#include "kit/RollObjectPie.h"

#include <algorithm>
#include <cmath>

#include "engine/Physics.h"

namespace {
float ClampSpan(float span) { return std::clamp(span, 0.0f, 360.0f); }
}  // namespace

void RollObjectPie::Awake() {
  // A collider assigned beforehand is kept.
  if (!Collider) Collider = gameObject().GetComponent<eng::SectorCollider>();
  SyncCollider();
}

void RollObjectPie::SetAngleSpan(float span) {
  angleSpan = span;
  SyncCollider();
}

void RollObjectPie::SetStartAngle(float angle) {
  startAngle = angle;
  SyncCollider();
}

void RollObjectPie::SetRadii(float inner, float outer) {
  innerRadius = inner;
  outerRadius = outer;
  SyncCollider();
}

// Writing the public fields directly does not reach the collider until a setter runs.
void RollObjectPie::SyncCollider() {
  if (!Collider) return;
  Collider->innerRadius = innerRadius;
  Collider->outerRadius = outerRadius;
  Collider->startAngle = startAngle;
  Collider->angleSpan = ClampSpan(angleSpan);
}

eng::Vec3 RollObjectPie::GetBoundCenter() const {
  if (!HasMesh()) return {};
  const eng::Affine2 world = transform().WorldMatrix();
  const eng::Vec2 centre = world.Translation();
  const float z = transform().position().z;
  const float span = ClampSpan(angleSpan);
  if (span >= 360.0f) return {centre.x, centre.y, z};

  const eng::Vec2 scale = world.Scale();
  // The two scales are averaged, so the sector stays circular under an uneven scale.
  const float s = 0.5f * (scale.x + scale.y);
  const float rin = std::max(0.0f, innerRadius) * s;
  const float rout = outerRadius * s;
  const float a0 = startAngle + world.RotationDeg();
  const float a1 = a0 + span;

  float minX = 1e30f, minY = 1e30f, maxX = -1e30f, maxY = -1e30f;
  auto add = [&](float deg, float r) {
    const float x = std::cos(deg * eng::kDeg2Rad) * r, y = std::sin(deg * eng::kDeg2Rad) * r;
    minX = std::min(minX, x);
    maxX = std::max(maxX, x);
    minY = std::min(minY, y);
    maxY = std::max(maxY, y);
  };
  // The four corners alone can miss the rim's furthest point. From 30 to 100 degrees they reach
  // only sin 100 of the radius in y; the loop below adds 90, where y equals rout. The inner rim
  // needs no such points, since the outer one lies further out there.
  add(a0, rin);
  add(a0, rout);
  add(a1, rin);
  add(a1, rout);
  // The outer rim reaches its extremes where the sector crosses an axis.
  for (float axis = std::ceil(a0 / 90.0f) * 90.0f; axis < a1; axis += 90.0f) add(axis, rout);
  return {centre.x + 0.5f * (minX + maxX), centre.y + 0.5f * (minY + maxY), z};
}

void RollObjectPie::Emit(eng::DrawList& out) const {
  if (!visible || !HasMesh()) return;
  const eng::Affine2 world = transform().WorldMatrix();
  const eng::Vec2 scale = world.Scale();
  const float s = 0.5f * (scale.x + scale.y);
  out.Sector(space, layer, world.Translation(), std::max(0.0f, innerRadius) * s, outerRadius * s,
             startAngle + world.RotationDeg(), ClampSpan(angleSpan), FillColor(), rim);
}
