#pragma once
// A stage reward object: hidden in its box during play, revealed and awarded on clear.
#include "engine/Object.h"

class CollectionObj : public eng::Component {
 public:
  enum class eCollType : int { def = 0, coin = 1, star = 2, jackpot = 3, item = 4 };

  int ColID = 1;  // the collectible's id; above 0 counts as a collectible
  eCollType CollType = eCollType::def;
  int ObjIndex = 0;  // jackpot letter bit 0..6, or item kind 0..3

  void Hide();
  void ClearShow();
};
