#pragma once
// For scenes whose tests are about something else than the meta-game's one-off moments: a profile
// past its first start, whose day has already been counted today and which has been asked for a
// rating, so that neither the daily reward (starting gems, a day's panel) nor the rating prompt
// comes in the way.
#include "engine/Clock.h"
#include "engine/Prefs.h"
#include "ui/PanelDaily.h"
#include "ui/PanelRating.h"

namespace dailytest {

inline void MetaGameSettled() {
  eng::Prefs::SetInt(PanelDaily::FirstKey, 1);
  eng::Prefs::SetInt(PanelDaily::TodayKey, PanelDaily::DayOfYear(eng::Clock::Now()));
  eng::Prefs::SetInt(PanelRating::RatingKey, 1);
}

}  // namespace dailytest
