/*
 * Each frame moves a stored texture offset and writes it into a material, which Start takes from
 * the pie or line renderer on the same object and OnEnable's reset leaves alone.
 */
#include "effects/uvScroll.h"

#include <memory>

#include "engine/Line.h"
#include "engine/Time.h"
#include "kit/RollObjectPie.h"

namespace {
// The renderer's own copy of its material, so scrolling it moves no other renderer.
eng::MaterialRef OwnCopy(eng::MaterialRef& slot) {
  slot = slot ? std::make_shared<eng::Material>(*slot) : std::make_shared<eng::Material>();
  return slot;
}
}  // namespace

void uvScroll::Start() {
  // A material set beforehand is used as it is, so everything sharing it scrolls too.
  if (m_srcmaterial) return;
  if (auto* pie = gameObject().GetComponent<RollObjectPie>())
    m_srcmaterial = OwnCopy(pie->Mat);
  else if (auto* line = gameObject().GetComponent<eng::LineRenderer>())
    m_srcmaterial = OwnCopy(line->material);
}

void uvScroll::OnEnable() { uvVec = {0, 0}; }

void uvScroll::Update() {
  uvVec.x -= eng::Time::deltaTime * scrollSpeed;
  if (m_srcmaterial) m_srcmaterial->mainTextureOffset = uvVec;
}
