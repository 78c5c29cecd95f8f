#pragma once
// The Android back end: the platform's game service through its client. Sign-in writes
// "Google SignIn Success" or "Google SignIn Failed"; one-shot achievements are reported at
// 100 percent and incremental ones are counted on the local entry and reported as a percentage.
#include "services/BaseGamePlayServiceMgr.h"

class GoogleGamePlayServiceMgr : public BaseGamePlayServiceMgr {
 public:
  // Without a wired client it uses the desktop's local game service.
  void Init() override;
  bool IsSignIn() override;
  bool SignIn() override;
  void ShowAchievementsUI() override;
  void ReportProgress(const std::string& achievementID, callbackSuccess callback) override;
  void IncrementAchievement(const std::string& achievementID, int totalsteps, callbackSuccess callback) override;
  void ShowLeaderboard() override;
  void ReportScore(const std::string& leaderboardID, int64_t score) override;
};
