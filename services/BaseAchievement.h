#pragma once
// One achievement of the player as last loaded from the game service.
#include <string>

#include "services/GameServiceClient.h"

struct BaseAchievement {
  std::string id;
  double percentCompleted = 0;  // 0 to 100
  bool completed = false;
  bool hidden = false;

  BaseAchievement() = default;
  // From one record of the service; null (an empty record) keeps every default. A percentage that
  // is not a number counts as 0, and one outside 0..100 is brought inside.
  explicit BaseAchievement(const AchievementRecord* record);
};
