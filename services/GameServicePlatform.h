#pragma once
// The one front through which the game talks to the platform's game service: sign-in, achievement
// reports (one-shot and incremental), the leaderboard score and the service's own screens. Reports
// are sent only while the player is signed in; otherwise they are dropped.
//
// When the service confirms an achievement as complete, the front grants its reward (see GPGSIds)
// to the profile, saves it, and calls the registered listeners (the header refreshes its
// counters). A listener whose scene object is destroyed is taken off the list by itself.
//
// The front and its three back ends (null, Google, Apple) are scene objects wired together; a
// front that Init has to create makes its back ends as child objects, with the desktop's local
// game service as their client.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/AchievementCallback.h"
#include "engine/Object.h"

class BaseGamePlayServiceMgr;
class GoogleGamePlayServiceMgr;
class AppleGamePlayServiceMgr;

class GameServicePlatform : public eng::Component {
 public:
  enum class ePlatform { editor = 0, android = 1, ios = 2, none = 3 };

  static inline GameServicePlatform* Manager = nullptr;

  ePlatform m_Platform = ePlatform::none;
  BaseGamePlayServiceMgr* NullPlatform = nullptr;
  GoogleGamePlayServiceMgr* GooglePlatform = nullptr;
  AppleGamePlayServiceMgr* ApplePlatform = nullptr;
  bool m_bSignInit = false;
  BaseGamePlayServiceMgr* NowPlatform = nullptr;
  std::vector<AchievementCallback> CallbackAchievementList;

  GameServicePlatform();
  ~GameServicePlatform() override;

  // Finds the front in the scene, or creates the object "GameServicePlatform" with a front and its
  // back ends; then Startup. Later calls do nothing.
  static void Init();
  void Startup();

  void SignIn();
  void ShowAchievementsUI();
  void ShowLeadboard();
  void AchievementProgress(const std::string& achievementID);
  void IncrementAchievement(const std::string& achievementID, int totalsteps);
  void ReportScore(const std::string& leaderboardID, int64_t score);

  void AddAchievementCallback(AchievementCallback callback);
  void DeleteAchievementCallback(const AchievementCallback& callback);
  template <class T>
  void AddAchievementCallback(T* target, void (T::*op)()) {
    AddAchievementCallback(AchievementCallback(target, op));
  }
  template <class T>
  void DeleteAchievementCallback(T* target, void (T::*op)()) {
    DeleteAchievementCallback(AchievementCallback(target, op));
  }
  // Takes every listener whose target lives on `obj` off the list.
  void ForgetListenersOf(const eng::GameObject* obj);

  // The reward step: the back end reports the achievement complete.
  void CallbackAchievement(const std::string& achievementID);

  bool bStartup() const { return m_bStartup; }
  static void ResetForTests() { Manager = nullptr; }

 protected:
  void OnDestroy() override;

 private:
  std::shared_ptr<char> m_Alive;
  bool m_bStartup = false;
};

// Put on the object of every listener target; takes its listeners off the list when it goes.
class AchievementCallbackWatch : public eng::Component {
 public:
  ~AchievementCallbackWatch() override;

 protected:
  void OnDestroy() override;
};
