/*
 * Passes sign-in, achievement and leaderboard requests on to a game service client. Init has to
 * run first, because it supplies a client when none was set and then configures and activates it.
 * While there is no client, the calls made on it here are skipped and IsSignIn gives false.
 */
#include "services/GoogleGamePlayServiceMgr.h"

#include "services/LocalGameService.h"

void GoogleGamePlayServiceMgr::Init() {
  gameObject().isStatic = true;
  BaseGamePlayServiceMgr::Init();
  gameObject().SetActive(true);
  if (!client) client = LocalGameService::Ensure(scene());
  if (!client) return;
  client->InitializeInstance(GameServiceConfig{});
  client->SetDebugLogEnabled(true);
  client->Activate();
}

bool GoogleGamePlayServiceMgr::IsSignIn() { return client && client->IsAuthenticated(); }

bool GoogleGamePlayServiceMgr::SignIn() {
  // The true returned below is a constant and does not tell the outcome; IsSignIn asks the client
  // for that.
  Authenticate(true);
  return true;
}

void GoogleGamePlayServiceMgr::ShowAchievementsUI() {
  if (client) client->ShowAchievementsUI();
}

void GoogleGamePlayServiceMgr::ReportProgress(const std::string& achievementID, callbackSuccess callback) {
  if (!CanReport(achievementID)) return;
  ReportComplete(achievementID, std::move(callback));
}

void GoogleGamePlayServiceMgr::IncrementAchievement(const std::string& achievementID, int totalsteps,
                                                    callbackSuccess callback) {
  BaseAchievement* a = CountStep(achievementID, totalsteps);
  if (!a || !client) return;
  // The callback goes along only when the entry is completed; a partial step sends just the
  // percentage.
  if (a->completed)
    ReportComplete(achievementID, std::move(callback));
  else
    client->ReportProgress(achievementID, a->percentCompleted, nullptr);
}

void GoogleGamePlayServiceMgr::ShowLeaderboard() {
  if (client) client->ShowLeaderboardUI();
}

void GoogleGamePlayServiceMgr::ReportScore(const std::string& leaderboardID, int64_t score) {
  if (client) client->ReportScore(leaderboardID, score, nullptr);
}
