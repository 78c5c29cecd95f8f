/*
 * Picks the pickup group for a stage and keeps the whole set turning. Load hides the groups,
 * chooses one and passes it to SetChildActive, while Update rotates the shared transform that
 * Awake stored.
 */
#include "stage/StageItemMgr.h"

#include <fmt/format.h>

#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Time.h"
#include "stage/StageItem.h"

std::string StageItemMgr::HitItemKey(int level) { return fmt::format("hit_{}_item", level); }

void StageItemMgr::Awake() { m_TM = &transform(); }

void StageItemMgr::Load(int level, const StageInfo& NowStage) {
  for (eng::GameObject* g : GroupList)
    if (g) g->SetActive(false);

  bool bReset = level != PrevStage;
  // Recorded before the early returns, so a stage without pickups also counts as the previous one.
  PrevStage = level;
  SetEnabled(true);

  int group = -1;
  switch (NowStage.SpecialInfo) {
    case 1: group = 0; break;
    case 2: group = 1; break;
    case 3:
      // The stage's item pickup is offered until it has been taken once.
      if (eng::Prefs::HasKey(HitItemKey(level))) return;
      group = 2;
      break;
    case 4:
      group = 3;
      bReset = true;
      break;
    case 5:
      group = 4;
      bReset = true;
      break;
    default:
      SetEnabled(false);  // no pickups: the groups stand still
      return;
  }
  if (group >= static_cast<int>(GroupList.size()) || !GroupList[static_cast<size_t>(group)]) {
    eng::Log::Warning(fmt::format("Stage {}: pickup group {} is not in the scene", level, group));
    return;
  }
  SetChildActive(GroupList[static_cast<size_t>(group)], bReset);
}

void StageItemMgr::SetChildActive(eng::GameObject* group, bool bReset) {
  if (!group) return;
  group->SetActive(true);
  // Activating the group leaves its children's own active flags alone, so pickups that were
  // collected stay hidden without a reset.
  if (!bReset) return;
  for (eng::GameObject* child : group->children())
    if (auto* item = child->GetComponent<StageItem>()) item->Show();
}

void StageItemMgr::Update() {
  if (!m_TM) return;
  float r = m_TM->localRotation + Speed * eng::Time::deltaTime;
  // 359.5 plus a step of 1 wraps to 0.5. One subtraction is enough while a frame turns less than a
  // full circle.
  if (r >= 360) r -= 360;
  if (r < 0) r += 360;
  m_TM->localRotation = r;
}
