/*
 * Passes sign-in, scores and the service's screens on to the client, while one-shot reports go
 * through the base class's shared check and completion steps.
 */
#include "services/AppleGamePlayServiceMgr.h"

void AppleGamePlayServiceMgr::Init() {
  gameObject().isStatic = true;
  gameObject().SetActive(false);
}

bool AppleGamePlayServiceMgr::IsSignIn() { return client && client->IsAuthenticated(); }

// True is returned at once, before the service has answered and even with no client; IsSignIn
// tells the real state.
bool AppleGamePlayServiceMgr::SignIn() {
  Authenticate(false);
  return true;
}

void AppleGamePlayServiceMgr::ShowAchievementsUI() {
  if (client) client->ShowAchievementsUI();
}

void AppleGamePlayServiceMgr::ReportProgress(const std::string& achievementID, callbackSuccess callback) {
  if (!CanReport(achievementID)) return;
  ReportComplete(achievementID, std::move(callback));
}

void AppleGamePlayServiceMgr::IncrementAchievement(const std::string&, int, callbackSuccess) {}

void AppleGamePlayServiceMgr::ShowLeaderboard() {
  if (client) client->ShowLeaderboardUI();
}

void AppleGamePlayServiceMgr::ReportScore(const std::string& leaderboardID, int64_t score) {
  if (client) client->ReportScore(leaderboardID, score, nullptr);
}
