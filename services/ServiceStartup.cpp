/*
 * Connects the game to its online managers. The managers' start-up functions are stored in
 * GlobalData's slots, and one adapter object turns each report of the game into a call on
 * CustomAnalytics, GameServicePlatform or AdsMgr. The adapter has no state of its own and looks a
 * manager up at the moment of the call, so it can be registered before the managers exist.
 */
#include "services/ServiceStartup.h"

#include <utility>

#include "core/GameReports.h"
#include "core/GlobalData.h"
#include "services/AdsMgr.h"
#include "services/CustomAnalytics.h"
#include "services/GameServicePlatform.h"

namespace {

class ServiceReports final : public IGameReports {
 public:
  void LevelStart(int stage) override { CustomAnalytics::LevelStart(stage); }
  void LevelFail(int stage) override { CustomAnalytics::LevelFail(stage); }
  void LevelComplete(int stage) override { CustomAnalytics::LevelComplete(stage); }
  void JackpotComplete(int stage) override { CustomAnalytics::JackpotComplete(stage); }
  void ItemBuy(int index) override { CustomAnalytics::ItemBuy(index); }
  void AvatarUse(int index) override { CustomAnalytics::AvatarUse(index); }

  // The Manager pointer is read anew here and in the methods below, so a manager that comes up
  // later is used from then on without another registration.
  void SignIn() override {
    if (auto* gs = GameServicePlatform::Manager) gs->SignIn();
  }
  void AchievementProgress(const std::string& achievementID) override {
    if (auto* gs = GameServicePlatform::Manager) gs->AchievementProgress(achievementID);
  }
  void IncrementAchievement(const std::string& achievementID, int totalsteps) override {
    if (auto* gs = GameServicePlatform::Manager) gs->IncrementAchievement(achievementID, totalsteps);
  }
  void ReportScore(const std::string& leaderboardID, int64_t score) override {
    if (auto* gs = GameServicePlatform::Manager) gs->ReportScore(leaderboardID, score);
  }
  void ShowAchievements() override {
    if (auto* gs = GameServicePlatform::Manager) gs->ShowAchievementsUI();
  }
  void ShowLeaderboard() override {
    if (auto* gs = GameServicePlatform::Manager) gs->ShowLeadboard();
  }
  void AddAchievementListener(AchievementCallback listener) override {
    if (auto* gs = GameServicePlatform::Manager) gs->AddAchievementCallback(std::move(listener));
  }
  void RemoveAchievementListener(const AchievementCallback& listener) override {
    if (auto* gs = GameServicePlatform::Manager) gs->DeleteAchievementCallback(listener);
  }

  bool ShowInterstitial(bool bForce) override { return AdsMgr::Manager && AdsMgr::Manager->ShowVideo(bForce); }
  // False means that no manager took the request, and onFinished is then dropped uncalled. True
  // says only that the request was handed over, not how the video ended.
  bool ShowRewardedVideo(std::function<void(bool)> onFinished) override {
    if (!AdsMgr::Manager) return false;
    AdsMgr::Manager->ShowRewardedVideo(std::move(onFinished));
    return true;
  }
};

}  // namespace

void RegisterGameServiceStartup() {
  GlobalData::SetManagerStartup(GlobalData::Step::GameServicePlatform, &GameServicePlatform::Init);
}

void RegisterAdsStartup() { GlobalData::SetManagerStartup(GlobalData::Step::AdsMgr, &AdsMgr::Init); }

// The adapter is a function-local static because UseGameReports gets its bare address: the object
// has to outlive this call, and a repeated call passes the same one.
void RegisterGameReports() {
  static ServiceReports reports;
  UseGameReports(&reports);
}

void RegisterServiceStartups() {
  RegisterGameServiceStartup();
  RegisterAdsStartup();
  RegisterGameReports();
}
