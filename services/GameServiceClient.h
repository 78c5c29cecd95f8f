#pragma once
// What the game needs of a platform's game-service client: set-up with a configuration and debug
// logging, the local player's sign-in, the player's achievement records, achievement progress in
// percent, leaderboard scores, and the service's own achievement and leaderboard screens.
//
// Every call and every answer happens on the main thread; a client answers from inside a frame,
// never from another thread and never from inside the call that asked.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// One achievement of the player as the service keeps it.
struct AchievementRecord {
  std::string id;
  double percentCompleted = 0;  // 0 to 100
  bool completed = false;
  bool hidden = false;
};

// The client's configuration; the default one is all the game asks for.
struct GameServiceConfig {
  bool requestServerAuthCode = false;
};

class GameServiceClient {
 public:
  using Done = std::function<void(bool success)>;
  // Null when the service gave no answer at all.
  using RecordsLoaded = std::function<void(const std::vector<AchievementRecord>* records)>;

  virtual ~GameServiceClient() = default;
  virtual void InitializeInstance(const GameServiceConfig& config) = 0;
  virtual void SetDebugLogEnabled(bool on) = 0;
  // Makes this client the platform's active game service.
  virtual void Activate() = 0;

  virtual bool IsAuthenticated() const = 0;
  virtual void Authenticate(Done done) = 0;
  virtual void LoadAchievements(RecordsLoaded loaded) = 0;
  // `done` may be empty when the caller awaits no answer.
  virtual void ReportProgress(const std::string& achievementId, double percent, Done done) = 0;
  virtual void ReportScore(const std::string& leaderboardId, int64_t score, Done done) = 0;
  virtual void ShowAchievementsUI() = 0;
  virtual void ShowLeaderboardUI() = 0;
};
