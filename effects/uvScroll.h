#pragma once
// Scrolls a material's main texture sideways at a constant speed: the x offset moves by minus
// `scrollSpeed` texture widths per second and starts from 0 each time the object is switched on.
#include "engine/Draw.h"
#include "engine/Math.h"
#include "engine/Object.h"

class uvScroll : public eng::Component {
 public:
  float scrollSpeed = -1;
  eng::Vec2 uvVec{};
  // Scene-set, or the object's own copy of its renderer's material.
  eng::MaterialRef m_srcmaterial;

 protected:
  void Start() override;
  void OnEnable() override;
  void Update() override;
};
