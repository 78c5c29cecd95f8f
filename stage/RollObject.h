#pragma once
// One ring of the stage: a coloured ring-sector mesh whose arc runs from 360 degrees (whole) down
// to 0 (gone). The ring also keeps its place in the play field: the current ring lies at the
// straw's reach, the rings still to come lie outside it, and when a ring is finished the rest
// glide inward. The enemy arcs of the ring's line (`Followers`) keep the ring's radii.
#include <vector>

#include "engine/Draw.h"
#include "engine/Math.h"
#include "engine/Object.h"

class RollObjectPie;

class RollObject : public eng::Component {
 public:
  RollObjectPie* PieObject = nullptr;  // the ring's mesh (scene-set; same object when unset)
  eng::MaterialRef Mat;                // "_Color" carries the ring's colour
  float _angleSpan = 360;              // arc left, degrees; 0 or less is finished

  // Meshes that share this ring's radii (the enemy arcs of the same ring line).
  std::vector<RollObjectPie*> Followers;

  float AngleSpan() const { return _angleSpan; }
  void SetAngleSpan(float value);
  bool IsClear() const { return _angleSpan <= 0; }
  void Hide();
  void Show(eng::Color c);
  void Clear();

  // Centre-line radius of ring line `line` while ring line `current` is drawn in: the current
  // ring at the straw's reach, each ring still to come (lower lines) one spacing further out.
  static float LayoutRadius(int line, int current);
  // Moves the ring (and its followers) to centre-line radius `radius`, at once or gliding.
  void SetRadius(float radius, bool glide);
  float Radius() const { return m_radius; }
  float TargetRadius() const { return m_targetRadius; }
  bool Gliding() const { return m_glideLeft > 0; }

 protected:
  void Awake() override;
  void Update() override;

 private:
  void ApplyRadius();
  float m_radius = 9.0f;
  float m_targetRadius = 9.0f;
  float m_glideFrom = 9.0f;
  float m_glideLeft = 0;  // seconds of the glide still to run
};
