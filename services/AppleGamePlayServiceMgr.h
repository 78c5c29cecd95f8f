#pragma once
// The Apple back end: switched off at start-up and never chosen by this game, but complete:
// sign-in (loading the list on success), one-shot reports, scores and the service's screens.
// Incremental achievements are not reported through it.
#include "services/BaseGamePlayServiceMgr.h"

class AppleGamePlayServiceMgr : public BaseGamePlayServiceMgr {
 public:
  void Init() override;
  bool IsSignIn() override;
  bool SignIn() override;
  void ShowAchievementsUI() override;
  void ReportProgress(const std::string& achievementID, callbackSuccess callback) override;
  void IncrementAchievement(const std::string& achievementID, int totalsteps, callbackSuccess callback) override;
  void ShowLeaderboard() override;
  void ReportScore(const std::string& leaderboardID, int64_t score) override;
};
