#pragma once
// A pickup revolving in the stage. Its object carries a CircleCollider tagged "item"; the straw
// touching it collects it (a gem, a coin, the stage's item pickup, or an `enemy` that fails the
// stage).
#include "engine/Object.h"

class StageItem : public eng::Component {
 public:
  enum class stageItemType : int { gem = 0, coin = 1, item = 2, enemy = 3 };

  stageItemType ItemType = stageItemType::gem;  // scene-set

  void Show();
  // Hides the pickup and tells what it was.
  stageItemType Hit();
};
