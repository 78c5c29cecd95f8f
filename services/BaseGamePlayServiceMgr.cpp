/*
 * Keeps the local achievement state for game-service back ends and guards it against repeated and
 * late answers. Sign-in leads to loading the records, which rebuild the local list and feed the
 * finished marks; reports are checked against both, and a successful completion adds the mark
 * before the reward callback runs. Requests to the service go through `client` and do nothing
 * without one.
 */
#include "services/BaseGamePlayServiceMgr.h"

#include <algorithm>

#include "engine/Log.h"
#include "engine/Prefs.h"

// The char's value has no meaning. Only its ownership matters: the member is its sole owner, so
// weak copies expire when the back end is destroyed.
BaseGamePlayServiceMgr::BaseGamePlayServiceMgr() : m_Alive(std::make_shared<char>(0)) {}

void BaseGamePlayServiceMgr::Init() {}

bool BaseGamePlayServiceMgr::IsSignIn() { return true; }

bool BaseGamePlayServiceMgr::SignIn() { return true; }

void BaseGamePlayServiceMgr::ShowAchievementsUI() {}

// Nothing is sent and the callback is dropped; the lookup merely copies an already saved mark into
// FinishedAchievementList.
void BaseGamePlayServiceMgr::ReportProgress(const std::string& achievementID, callbackSuccess) {
  IsFinishedAchievement(achievementID);
}

void BaseGamePlayServiceMgr::IncrementAchievement(const std::string& achievementID, int totalsteps,
                                                  callbackSuccess) {
  CountStep(achievementID, totalsteps);
}

void BaseGamePlayServiceMgr::ShowLeaderboard() {}

void BaseGamePlayServiceMgr::ReportScore(const std::string&, int64_t) {}

bool BaseGamePlayServiceMgr::IsFinishedAchievement(const std::string& achievementID) {
  if (std::find(FinishedAchievementList.begin(), FinishedAchievementList.end(), achievementID) !=
      FinishedAchievementList.end())
    return true;
  // The list is a cache over the preferences: a key found here is added to it, so the next lookup
  // for that identifier ends above.
  if (achievementID.empty() || !eng::Prefs::HasKey(achievementID)) return false;
  FinishedAchievementList.push_back(achievementID);
  return true;
}

void BaseGamePlayServiceMgr::AddFinishedAchievement(const std::string& achievementID) {
  if (achievementID.empty()) return;
  if (std::find(FinishedAchievementList.begin(), FinishedAchievementList.end(), achievementID) ==
      FinishedAchievementList.end())
    FinishedAchievementList.push_back(achievementID);
  eng::Prefs::SetInt(achievementID, 1);
}

void BaseGamePlayServiceMgr::LoadAchievements() {
  if (!client) return;
  // The callback captures a raw `this`, so it must test the weak pointer before touching any
  // member.
  std::weak_ptr<char> alive = Alive();
  client->LoadAchievements([this, alive](const std::vector<AchievementRecord>* records) {
    if (!alive.expired()) loadAchievements(records);
  });
}

void BaseGamePlayServiceMgr::loadAchievements(const std::vector<AchievementRecord>* records) {
  // A failed or empty answer keeps the list from the previous load instead of wiping it.
  if (!records || records->empty()) return;
  AchievementList.clear();
  for (const AchievementRecord& r : *records) {
    BaseAchievement a(&r);
    if (a.id.empty()) continue;  // nothing could ever report it
    if (a.completed) {
      // Marks are only ever added here: a record that comes back incomplete does not remove one
      // saved earlier.
      AddFinishedAchievement(a.id);
    } else if (a.percentCompleted > CompletedPercent) {
      a.completed = true;
      AddFinishedAchievement(a.id);
    }
    // std::move is only a cast here; the identifier is still intact when it is used as the key. If
    // two records share an identifier, the later one stays.
    AchievementList[a.id] = std::move(a);
  }
  // One save after the loop covers all marks set in it.
  eng::Prefs::Save();
}

bool BaseGamePlayServiceMgr::CanReport(const std::string& achievementID) {
  if (IsFinishedAchievement(achievementID)) return false;
  auto it = AchievementList.find(achievementID);
  return it != AchievementList.end() && !it->second.completed;
}

BaseAchievement* BaseGamePlayServiceMgr::CountStep(const std::string& achievementID, int totalsteps) {
  if (totalsteps < 1) {
    eng::Log::Warning("GameService: an achievement needs at least one step");
    return nullptr;
  }
  if (!CanReport(achievementID)) return nullptr;
  BaseAchievement& a = AchievementList[achievementID];
  a.percentCompleted += 100.0 / static_cast<double>(totalsteps);
  // With 4 steps the entry goes 25, 50, 75, 100. With 3, each adds 33.33..., and the tolerance
  // absorbs any rounding in the sum. The entry is then completed, so CanReport refuses further
  // steps, but no finished mark is saved here.
  if (a.percentCompleted >= 100.0 - StepTolerance) {
    a.percentCompleted = 100.0;
    a.completed = true;
  }
  // Points into AchievementList, so it is valid only until the next load clears the map.
  return &a;
}

void BaseGamePlayServiceMgr::ReportComplete(const std::string& achievementID, callbackSuccess callback) {
  if (!client) return;
  std::weak_ptr<char> alive = Alive();
  // The identifier is captured by value because the caller's string may be gone when the answer
  // arrives. A failed report leaves no mark and drops the callback.
  client->ReportProgress(achievementID, 100.0,
                         [this, alive, achievementID, callback = std::move(callback)](bool success) {
                           if (success && !alive.expired()) OnCompleted(achievementID, callback);
                         });
}

void BaseGamePlayServiceMgr::OnCompleted(const std::string& achievementID, const callbackSuccess& callback) {
  if (IsFinishedAchievement(achievementID)) return;
  // The finished mark and the reward the callback grants land in one transaction: a program killed
  // in between would otherwise keep the mark and lose the reward for good.
  eng::PrefBatch batch;
  // Marked before the callback runs, so a report of the same achievement made from inside it is
  // already refused.
  AddFinishedAchievement(achievementID);
  if (callback) callback(achievementID);
}

void BaseGamePlayServiceMgr::Authenticate(bool log) {
  if (!client) return;
  std::weak_ptr<char> alive = Alive();
  client->Authenticate([this, alive, log](bool success) {
    if (alive.expired()) return;
    if (success) {
      if (log) eng::Log::Info("Google SignIn Success");
      LoadAchievements();
    } else if (log) {
      eng::Log::Info("Google SignIn Failed");
    }
  });
}
