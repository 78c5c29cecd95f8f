/*
 * Copies one service record into a local entry, forcing its percentage into 0 to 100.
 */
#include "services/BaseAchievement.h"

#include <cmath>

BaseAchievement::BaseAchievement(const AchievementRecord* record) {
  if (!record) return;
  id = record->id;
  // NaN is tested first because it fails both comparisons and would pass through them unchanged.
  const double p = record->percentCompleted;
  percentCompleted = std::isnan(p) ? 0.0 : (p < 0 ? 0.0 : (p > 100 ? 100.0 : p));
  completed = record->completed;
  hidden = record->hidden;
}
