/*
 * Shifts the whole world object so that the wanted stage marker lands in the centre. Init
 * stretches the marker list to ProgramDefine::MaxStage, so that value has to be set first. Load
 * then jumps to a stage and NextStage glides there, both limiting the index through ClampStage.
 */
#include "stage/World.h"

#include "core/ProgramDefine.h"
#include "engine/Log.h"
#include "kit/Tween.h"

void World::Init() {
  m_TM = &transform();
  for (eng::GameObject* m : PosObj)
    if (m) m->SetActive(false);

  const size_t want = ProgramDefine::MaxStage > 0 ? static_cast<size_t>(ProgramDefine::MaxStage) : 0;
  if (PosObj.size() >= want) return;
  if (PosObj.empty()) {
    eng::Log::Warning("World: no stage markers in the scene");
    return;
  }
  // Walk back and forth over the markers the scene has: 0 1 2 1 0 1 2 ...
  const size_t last = PosObj.size() - 1;
  PosObj.reserve(want);
  for (size_t i = PosObj.size(); i < want; ++i) {
    size_t idx = 0;
    if (last > 0) {
      // With three markers last is 2 and the period 4: i = 3 gives index 1, i = 4 gives 0 and i =
      // 5 gives 1. Added slots repeat the pointer, so several stages share one marker.
      const size_t p = i % (2 * last);
      idx = p <= last ? p : 2 * last - p;
    }
    PosObj.push_back(PosObj[idx]);
  }
}

int World::ClampStage(int stage) const {
  // The value -1 means there is no marker at all; both callers then leave the world where it is.
  if (PosObj.empty()) return -1;
  const int last = static_cast<int>(PosObj.size()) - 1;
  if (stage > last) return last;
  return stage < 0 ? 0 : stage;
}

// The world's position that brings marker `stage` to the centre; the world keeps its own depth.
eng::Vec3 World::CentreOn(int stage) const {
  const eng::Vec3 p = PosObj[static_cast<size_t>(stage)] ? PosObj[static_cast<size_t>(stage)]->transform.localPosition
                                                         : eng::Vec3{};
  return {-p.x, -p.y, m_TM ? m_TM->localPosition.z : 0.0f};
}

void World::Load(int stage) {
  if (!m_TM) m_TM = &transform();
  const int s = ClampStage(stage);
  if (s < 0) return;
  nowStage = s;
  if (eng::GameObject* m = PosObj[static_cast<size_t>(s)]) m->SetActive(true);
  kit::MoveTo(gameObject(), CentreOn(s), 0);  // at once, ending any glide still running
}

void World::NextStage(int stage) {
  if (!m_TM) m_TM = &transform();
  const int s = ClampStage(stage);
  if (s < 0 || s == nowStage) return;
  nowStage = s;
  if (eng::GameObject* m = PosObj[static_cast<size_t>(s)]) m->SetActive(true);
  kit::MoveTo(gameObject(), CentreOn(s), GlideSeconds);
}
