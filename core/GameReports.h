#pragma once
// Everything the game reports to the online services and asks of them, in one place: analytics
// events, achievement progress and steps, the leaderboard score, interstitial and rewarded videos,
// sign-in and the game service's own screens.
//
// Every operation has a do-nothing body, and until something is registered the game talks to
// that do-nothing default: play goes on the same without any service. The services register
// their adapter once at start-up (UseGameReports); gameplay, panels and the scene controller only
// ever call GameReports().
#include <cstdint>
#include <functional>
#include <string>

#include "core/AchievementCallback.h"

class IGameReports {
 public:
  virtual ~IGameReports() = default;

  // Analytics: the standard level events for a stage index, and the game's custom events.
  virtual void LevelStart(int stage) {}
  virtual void LevelFail(int stage) {}
  virtual void LevelComplete(int stage) {}
  virtual void JackpotComplete(int stage) {}
  virtual void ItemBuy(int index) {}
  virtual void AvatarUse(int index) {}

  // The game service (identifiers from GPGSIds). Reports are fire-and-forget.
  virtual void SignIn() {}
  virtual void AchievementProgress(const std::string& achievementID) {}
  virtual void IncrementAchievement(const std::string& achievementID, int totalsteps) {}
  virtual void ReportScore(const std::string& leaderboardID, int64_t score) {}
  virtual void ShowAchievements() {}
  virtual void ShowLeaderboard() {}
  // Listeners called when the service confirms an achievement (its reward is then in the
  // profile). Adding one that is already listed does nothing.
  virtual void AddAchievementListener(AchievementCallback listener) {}
  virtual void RemoveAchievementListener(const AchievementCallback& listener) {}

  // Ads. An interstitial asked for: true when it was accepted (the player is taken to be shown
  // one), false when refused (cool-down, or nothing to show it with).
  virtual bool ShowInterstitial(bool bForce) { return false; }
  // A rewarded video asked for. True when the request was taken: `onFinished` is then called at
  // most once, with true only when the video was watched to its end. False: nothing can show one,
  // and `onFinished` is never called.
  virtual bool ShowRewardedVideo(std::function<void(bool)> onFinished) { return false; }
};

// The registered reports, or the do-nothing default.
IGameReports& GameReports();
// Registers `reports` (null brings back the do-nothing default) and returns the one registered
// before (null for the default). The caller keeps `reports` alive while it is registered.
IGameReports* UseGameReports(IGameReports* reports);
