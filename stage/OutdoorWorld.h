#pragma once
// The outdoor dressing: one of three grounds by progress, a special decoration from stage index
// 76 on, and seven decorations unlocked one by one by item pickups (saved under their names).
#include <array>
#include <string_view>
#include <vector>

#include "engine/Object.h"

class OutdoorWorld : public eng::Component {
 public:
  enum class objIndex : int { fork1 = 0, cake, milk, icecream, waffle, fork2, hambuger, Max };
  static constexpr int ObjCount = static_cast<int>(objIndex::Max);
  // The saved key of each decoration.
  static constexpr std::array<std::string_view, ObjCount> ObjKeys{"fork1", "cake",  "milk",    "icecream",
                                                                  "waffle", "fork2", "hambuger"};
  static constexpr int MiddleGroundStage = 33;
  static constexpr int LateGroundStage = 66;
  static constexpr int SpecialStage = 76;

  std::vector<eng::GameObject*> BottomList;  // grounds for early, middle, late progress
  eng::GameObject* SpecialObj = nullptr;
  std::vector<eng::GameObject*> ObjList;  // by objIndex
  std::vector<eng::GameObject*> EffList;  // unlock effect of each decoration

  void Init();
  void UpdateWorld();
  // Unlocks the first locked decoration at or after a random index; false when all are unlocked.
  bool OpenObject();

  static std::string_view KeyOf(objIndex i) { return ObjKeys[static_cast<size_t>(i)]; }
};
