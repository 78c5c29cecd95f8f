/*
 * Dresses the scene from saved progress: Init hides the listed objects and shows again the
 * decorations whose key is saved, UpdateWorld picks the ground by stage index, and OpenObject
 * unlocks one more. A decoration's active flag doubles as its unlocked state, so Init has to run
 * before OpenObject, or objects left active in the scene would count as unlocked.
 */
#include "stage/OutdoorWorld.h"

#include <fmt/format.h>

#include "core/UserInfo.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Random.h"

namespace {
void SetOn(const std::vector<eng::GameObject*>& list, size_t i, bool on) {
  if (i < list.size() && list[i]) list[i]->SetActive(on);
}
}  // namespace

void OutdoorWorld::Init() {
  for (auto* list : {&BottomList, &ObjList, &EffList})
    for (eng::GameObject* o : *list)
      if (o) o->SetActive(false);
  if (ObjList.size() < static_cast<size_t>(ObjCount))
    eng::Log::Warning(fmt::format("OutdoorWorld: {} of {} decorations in the scene", ObjList.size(), ObjCount));
  for (int i = 0; i < ObjCount; ++i)
    if (eng::Prefs::HasKey(ObjKeys[static_cast<size_t>(i)])) SetOn(ObjList, static_cast<size_t>(i), true);
}

void OutdoorWorld::UpdateWorld() {
  const int s = UserInfo::Manager ? UserInfo::Manager->NowStage : 0;
  // Index 32 still gives ground 0, 33 gives 1 and 66 gives 2.
  const size_t ground = s < MiddleGroundStage ? 0 : (s < LateGroundStage ? 1 : 2);
  for (size_t i = 0; i < BottomList.size(); ++i) SetOn(BottomList, i, i == ground);
  if (SpecialObj) SpecialObj->SetActive(s >= SpecialStage);
}

bool OutdoorWorld::OpenObject() {
  const int start = eng::Random::Range(0, ObjCount);
  for (int k = 0; k < ObjCount; ++k) {
    // Wraps round: a start of 5 tries 5, 6, 0, 1 up to 4.
    const size_t i = static_cast<size_t>((start + k) % ObjCount);
    if (i >= ObjList.size() || !ObjList[i]) continue;  // not in the scene: cannot be unlocked
    if (ObjList[i]->activeSelf()) continue;
    eng::Prefs::SetInt(ObjKeys[i], 1);
    ObjList[i]->SetActive(true);
    SetOn(EffList, i, true);
    return true;
  }
  return false;
}
