#pragma once
// The reports the meta-game panels send out: the analytics events of a purchase and of a chosen
// avatar, and the rewarded video. One place, so the panels never reach the services themselves.
#include <functional>

#include "services/AdsMgr.h"
#include "services/CustomAnalytics.h"

inline void ReportItemBuy(int index) { CustomAnalytics::ItemBuy(index); }
inline void ReportAvatarUse(int index) { CustomAnalytics::AvatarUse(index); }

// Who shows rewarded videos for the panels; by default the ad manager (without one there is no
// video and the answer never comes). Tests put their own here.
inline std::function<void(std::function<void(bool)>)>& RewardedVideoShower() {
  static std::function<void(std::function<void(bool)>)> shower;
  return shower;
}

// Asks for a rewarded video; `done` hears true only when it was watched to its end.
inline void ShowRewardedVideo(std::function<void(bool)> done) {
  if (auto& shower = RewardedVideoShower())
    shower(std::move(done));
  else if (AdsMgr::Manager)
    AdsMgr::Manager->ShowRewardedVideo(std::move(done));
}
