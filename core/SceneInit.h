#pragma once
// The first scene's only component: moves on to the main scene at its first frame.
#include "engine/Object.h"

class SceneInit : public eng::Component {
 protected:
  void Update() override;
};
