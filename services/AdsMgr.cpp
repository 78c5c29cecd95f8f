#include "services/AdsMgr.h"

#include <utility>

#include "engine/Log.h"
#include "engine/Settings.h"
#include "services/LocalAdService.h"

namespace {

// The finish callback handed to the ad service: goes through Manager so that an answer arriving
// after the manager is gone finds nobody rather than a freed object.
void DeliverFinished(ShowResult result) {
  if (AdsMgr::Manager) AdsMgr::Manager->AdFinished(result);
}

}  // namespace

AdsMgr::AdsMgr() : NotADTime(LocalNowMs()), game_id(eng::Settings::GetString("ads.game_id", "")) {}

int64_t AdsMgr::LocalNowMs() {
  const eng::ClockSource& c = eng::Clock::Source();
  return c.UtcMilliseconds() + static_cast<int64_t>(c.LocalOffsetSeconds()) * 1000;
}

void AdsMgr::Init() {
  if (Manager) return;
  eng::Scene* scene = eng::Scene::Current();
  if (!scene) {
    eng::Log::Error("AdsMgr: no scene loaded");
    return;
  }
  AdsMgr* found = scene->FindObjectOfType<AdsMgr>(true);
  if (!found) found = scene->CreateObject("AdsMgr")->AddComponent<AdsMgr>();
  Manager = found;
  Manager->Startup();
}

void AdsMgr::Startup() {
  if (m_bStartup) return;
  m_bStartup = true;
  scene().DontDestroyOnLoad(&gameObject());
  gameObject().isStatic = true;
  if (!adService) adService = LocalAdService::Ensure(scene());
  if (game_id.empty()) {
    eng::Log::Warning("AdsMgr: no game id set (ads.game_id); ads are off");
    return;
  }
  if (!adService) return;
  adService->Initialize(game_id, false);
  m_bBannerShow = true;
  adService->InitializeBanner(game_id, false);
  StartRoutine(BannerWaiter());
}

bool AdsMgr::IsReady(const std::string& placementId) {
  ++m_ReadyChecks;
  return adService && adService->IsReady(placementId);
}

bool AdsMgr::ShowVideo(bool bForce) {
  const int64_t now = LocalNowMs();
  if (!bForce && NotADTime > now) return false;
  NotADTime = now + NotADSeconds * 1000;
  StartRoutine(VideoWaiter(video_id, false));
  return true;
}

void AdsMgr::ShowRewardedVideo(std::function<void(bool)> _callbackRewardedVideoFinished) {
  RewardedVideoFinished = std::move(_callbackRewardedVideoFinished);
  StartRoutine(VideoWaiter(rewardedVideo_id, true));
}

void AdsMgr::AdFinished(ShowResult result) {
  if (!RewardedVideoFinished) return;
  // Taken out before the call: it runs at most once even if the service answers twice, and a
  // rewarded video asked for from inside the callback keeps its own callback.
  std::function<void(bool)> callback = std::move(RewardedVideoFinished);
  RewardedVideoFinished = nullptr;
  callback(result == ShowResult::Finished);
}

// One per accepted request. The checks allocate nothing: the wait is the shared member and the
// placement id a reference to the manager's own string.
eng::Routine AdsMgr::VideoWaiter(const std::string& placementId, bool rewarded) {
  while (!IsReady(placementId)) co_await wait_0_25;
  if (!adService) co_return;
  std::shared_ptr<PlacementContent> content = adService->GetPlacementContent(placementId);
  ShowAdPlacementContent* ad = content ? content->AsShowAd() : nullptr;
  if (!ad) co_return;
  if (rewarded)
    ad->Show(&DeliverFinished);
  else
    ad->Show(nullptr);
}

eng::Routine AdsMgr::BannerWaiter() {
  while (!IsReady(banner_id)) co_await wait_0_25;
  m_bBannerInit = true;
  if (m_bBannerShow && adService) {
    adService->SetBannerPosition(m_BannerPos);
    adService->ShowBanner(banner_id);
  }
}

void AdsMgr::SetBannerPosition(BannerPosition _bp) {
  m_BannerPos = _bp;
  if (m_bBannerShow && m_bBannerInit && adService) adService->SetBannerPosition(m_BannerPos);
}

void AdsMgr::ShowBanner() {
  if (m_bBannerShow) return;
  m_bBannerShow = true;
  if (m_bBannerInit && adService) {
    adService->SetBannerPosition(m_BannerPos);
    adService->ShowBanner(banner_id);
  }
}

void AdsMgr::HideBanner() {
  if (!m_bBannerShow) return;
  m_bBannerShow = false;
  if (m_bBannerInit && adService) adService->HideBanner();
}

void AdsMgr::OnDestroy() {
  if (Manager == this) Manager = nullptr;
}
