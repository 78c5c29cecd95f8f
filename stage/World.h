#pragma once
// Moves a landscape of stage markers so that the current stage's marker sits at the centre,
// switching markers on as the player reaches them and gliding to the next one (0.5 s, quadratic
// ease-out) when a stage is cleared.
#include <vector>

#include "engine/Object.h"

class World : public eng::Component {
 public:
  static constexpr float GlideSeconds = 0.5f;

  std::vector<eng::GameObject*> PosObj;  // one marker per stage index after Init
  eng::Transform* m_TM = nullptr;
  int nowStage = 1;

  void Init();
  void Load(int stage);
  void NextStage(int stage);

 private:
  int ClampStage(int stage) const;
  eng::Vec3 CentreOn(int stage) const;
};
