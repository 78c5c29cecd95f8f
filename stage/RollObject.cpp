/*
 * Keeps a ring's arc, colour and radius and passes them on to the meshes. SetRadius either snaps
 * or starts a glide that Update advances, and both end in ApplyRadius, which carries the follower
 * meshes along. A follower added later keeps its own radii until ApplyRadius runs again.
 */
#include "stage/RollObject.h"

#include <cmath>

#include "engine/Time.h"
#include "kit/RollObjectPie.h"
#include "stage/PlayField.h"

void RollObject::Awake() {
  if (!PieObject) PieObject = gameObject().GetComponent<RollObjectPie>();
  // The ring and its mesh share one material, so "_Color" of Mat is what the mesh shows.
  if (!Mat && PieObject && PieObject->Mat) Mat = PieObject->Mat;
  if (!Mat) Mat = eng::MakeMaterial(eng::Color::White(), gameObject().name);
  if (PieObject && !PieObject->Mat) PieObject->Mat = Mat;
  ApplyRadius();
}

void RollObject::SetAngleSpan(float value) {
  _angleSpan = value;
  if (PieObject) PieObject->SetAngleSpan(value);
}

void RollObject::Hide() { gameObject().SetActive(false); }

void RollObject::Show(eng::Color c) {
  gameObject().SetActive(true);
  SetAngleSpan(360);
  if (Mat) Mat->SetColor(c);
}

void RollObject::Clear() {
  // Unlike Hide, this also zeroes the arc, so IsClear holds afterwards.
  SetAngleSpan(0);
  gameObject().SetActive(false);
}

float RollObject::LayoutRadius(int line, int current) {
  const int ahead = current > line ? current - line : 0;
  return playfield::kReachRadius + static_cast<float>(ahead) * playfield::kRingSpacing;
}

void RollObject::SetRadius(float radius, bool glide) {
  if (!glide || std::fabs(radius - m_radius) < 1e-4f) {
    m_radius = m_targetRadius = radius;
    m_glideLeft = 0;
    ApplyRadius();
    return;
  }
  // Starts from the radius shown now, so a new target during a running glide causes no jump.
  m_glideFrom = m_radius;
  m_targetRadius = radius;
  m_glideLeft = playfield::kRingGlideSeconds;
}

void RollObject::Update() {
  if (m_glideLeft <= 0) return;
  m_glideLeft -= eng::Time::deltaTime;
  if (m_glideLeft <= 0) {
    m_glideLeft = 0;
    m_radius = m_targetRadius;
  } else {
    const float t = 1.0f - m_glideLeft / playfield::kRingGlideSeconds;
    // Halfway in time, t = 0.5 gives 1 - 0.25 = 0.75 of the distance.
    const float eased = 1.0f - (1.0f - t) * (1.0f - t);  // quick start, soft landing
    m_radius = m_glideFrom + (m_targetRadius - m_glideFrom) * eased;
  }
  ApplyRadius();
}

void RollObject::ApplyRadius() {
  const float half = 0.5f * playfield::kRingThickness;
  if (PieObject) PieObject->SetRadii(m_radius - half, m_radius + half);
  for (RollObjectPie* f : Followers)
    if (f) f->SetRadii(m_radius - half, m_radius + half);
}
