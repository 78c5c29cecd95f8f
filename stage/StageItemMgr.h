#pragma once
// Chooses which pickup group a stage shows (by its SpecialInfo), decides whether collected
// pickups come back, and turns the groups about the centre.
//   SpecialInfo 1, 2: groups 0, 1; collected pickups come back only on another stage index
//   SpecialInfo 3: group 2, unless the stage's item pickup was taken ("hit_{0}_item"): none
//   SpecialInfo 4, 5: groups 3, 4; always back
//   anything else: no group, the groups stand still
#include <string>
#include <vector>

#include "engine/Object.h"
#include "stage/StageInfo.h"

class StageItemMgr : public eng::Component {
 public:
  float Speed = 50;  // degrees per second
  std::vector<eng::GameObject*> GroupList;  // the five groups; direct children are pickups
  eng::Transform* m_TM = nullptr;
  int PrevStage = 0;

  void Load(int level, const StageInfo& NowStage);
  void SetChildActive(eng::GameObject* group, bool bReset);

  // The key that marks stage `level`'s item pickup as taken.
  static std::string HitItemKey(int level);

 protected:
  void Awake() override;
  void Update() override;
};
