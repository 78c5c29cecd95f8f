#pragma once
// The base of the game-service back ends, and itself the null back end that talks to no service:
// it counts the player as signed in, sends nothing and never calls back.
//
// Shared by every back end: the local copy of the player's achievements (loaded after sign-in) and
// the record of finished achievements. A finished achievement is kept in the engine's plain
// preference store under the key named by its identifier (value 1; the key's presence counts), so
// it is never reported again, even in a later run and before the list has been loaded.
//
// Answers of the service arrive later, on the main thread; a back end that is gone by then takes
// no notice of them.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/Object.h"
#include "services/BaseAchievement.h"
#include "services/GameServiceClient.h"

class BaseGamePlayServiceMgr : public eng::Component {
 public:
  using callbackSuccess = std::function<void(const std::string& achievementID)>;

  // A sum of steps that misses 100 by less than this (rounding of 100 / steps) completes.
  static constexpr double StepTolerance = 1e-9;
  // A loaded record above this percentage counts as completed.
  static constexpr double CompletedPercent = 99.9999;

  std::vector<std::string> FinishedAchievementList;
  std::map<std::string, BaseAchievement> AchievementList;
  // The game-service client this back end talks to; none for the null back end.
  GameServiceClient* client = nullptr;

  BaseGamePlayServiceMgr();

  virtual void Init();
  virtual bool IsSignIn();
  virtual bool SignIn();
  virtual void ShowAchievementsUI();
  virtual void ReportProgress(const std::string& achievementID, callbackSuccess callback);
  virtual void IncrementAchievement(const std::string& achievementID, int totalsteps, callbackSuccess callback);
  virtual void ShowLeaderboard();
  virtual void ReportScore(const std::string& leaderboardID, int64_t score);

  bool IsFinishedAchievement(const std::string& achievementID);
  void AddFinishedAchievement(const std::string& achievementID);
  // Asks the service for the player's records; the answer goes to loadAchievements.
  void LoadAchievements();
  void loadAchievements(const std::vector<AchievementRecord>* records);

 protected:
  // The first step of every report: not finished, in the loaded list and not completed there.
  bool CanReport(const std::string& achievementID);
  // Counts one step of an achievement of `totalsteps` on its local entry; the entry, or null when
  // the step was dropped.
  BaseAchievement* CountStep(const std::string& achievementID, int totalsteps);
  // A report of 100 percent, and on success the finished record and the callback.
  void ReportComplete(const std::string& achievementID, callbackSuccess callback);
  // The service said the achievement is complete. An earlier answer may already have finished it
  // (two reports sent before the first answer): then nothing happens, so a reward comes only once.
  void OnCompleted(const std::string& achievementID, const callbackSuccess& callback);
  // Holds while this back end lives; answers check it before they touch the back end.
  std::weak_ptr<char> Alive() const { return m_Alive; }
  // Sign-in through the client; `log` writes the Google back end's log lines.
  void Authenticate(bool log);

 private:
  std::shared_ptr<char> m_Alive;
};
