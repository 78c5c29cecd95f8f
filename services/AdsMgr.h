#pragma once
// The one way the game asks for ads: an interstitial video between plays, a rewarded video the
// player chooses to watch for a reward, and a banner that stays on screen.
//
// Callers make one call; the manager waits for the ad service by asking every 0.25 s of real time
// whether the placement has an ad ready, then shows it. Interstitials that are not forced are kept
// at least three minutes apart (wall-clock time, eng::Clock). A rewarded video reports through one
// pending callback, invoked at most once, with true only when the video was watched to its end.
//
// The manager lives on its own scene object, kept across scene loads. Its ad service is the one
// wired in `adService`; when none is wired, Startup brings up the desktop's local ad service.
#include <cstdint>
#include <functional>
#include <string>

#include "engine/Clock.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "services/AdService.h"

class AdsMgr : public eng::Component {
 public:
  static inline AdsMgr* Manager = nullptr;

  // Cool-down of an interstitial that is not forced.
  static constexpr int64_t NotADSeconds = 3 * 60;

  std::string video_id = "video";
  std::string banner_id = "banner";
  std::string rewardedVideo_id = "rewardedVideo";
  // The one pending rewarded-video callback; empty when none is pending.
  std::function<void(bool)> RewardedVideoFinished;
  // The pause between two readiness checks, shared by every waiter (real time, so ads keep coming
  // while the game's time stands still).
  const eng::WaitRealSeconds wait_0_25{0.25};
  // An interstitial that is not forced is refused while this lies in the future: local time in
  // milliseconds since 1970 (memory only; every run of the program may show one at once).
  int64_t NotADTime = 0;
  bool m_bBannerInit = false;  // the banner placement has become ready once
  bool m_bBannerShow = false;  // the banner is wanted on screen
  BannerPosition m_BannerPos = BannerPosition::BOTTOM_CENTER;

  // The identifier the ad service issued for this game (setting "ads.game_id"). Empty: no ad is
  // ever shown.
  std::string game_id;
  // The ad service; the local desktop one when left empty.
  AdService* adService = nullptr;

  AdsMgr();

  // Finds the manager in the scene or creates the object "AdsMgr" with one, then Startup. Later
  // calls do nothing.
  static void Init();
  void Startup();

  // Asks for an interstitial. False when the cool-down refused it; true when a waiter was started
  // (true does not mean the ad was seen: the game hears nothing about how it ended).
  bool ShowVideo(bool bForce);
  // Stores the callback as the pending one (replacing any other) and waits for a rewarded video.
  void ShowRewardedVideo(std::function<void(bool)> _callbackRewardedVideoFinished);
  // The finish callback of a rewarded video: hands true (finished) or false to the pending callback
  // and forgets it. Nothing happens when none is pending.
  void AdFinished(ShowResult result);

  void SetBannerPosition(BannerPosition _bp);
  void ShowBanner();
  void HideBanner();

  // The local time now, in the units of NotADTime.
  static int64_t LocalNowMs();
  bool bStartup() const { return m_bStartup; }
  // Number of readiness checks made so far (all waiters together).
  int64_t ReadyChecks() const { return m_ReadyChecks; }

  // Forgets the instance (its object stays where it is).
  static void ResetForTests() { Manager = nullptr; }

 protected:
  void OnDestroy() override;

 private:
  bool IsReady(const std::string& placementId);
  eng::Routine VideoWaiter(const std::string& placementId, bool rewarded);
  eng::Routine BannerWaiter();

  int64_t m_ReadyChecks = 0;
  bool m_bStartup = false;
};
