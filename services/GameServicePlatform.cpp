/*
 * Connects the game to one chosen back end and pays out the reward when an achievement is
 * confirmed. Init finds or builds the front, and Startup prepares the back ends and sets
 * NowPlatform, to which the reports go. A confirmation returns through the lambda handed over with
 * the report to CallbackAchievement, which credits the profile, saves it and then calls the
 * listeners. A watch component on each listener's object removes its entries when that object
 * goes.
 */
#include "services/GameServicePlatform.h"

#include <algorithm>

#include "core/GPGSIds.h"
#include "core/UserInfo.h"
#include "engine/Clock.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "services/AppleGamePlayServiceMgr.h"
#include "services/BaseGamePlayServiceMgr.h"
#include "services/GoogleGamePlayServiceMgr.h"
#include "services/LocalGameService.h"

GameServicePlatform::GameServicePlatform() : m_Alive(std::make_shared<char>(0)) {
  CallbackAchievementList.reserve(4);
}

GameServicePlatform::~GameServicePlatform() {
  // Cleared only when it points here, so the end of a second front does not unhook the one in use.
  if (Manager == this) Manager = nullptr;
}

void GameServicePlatform::Init() {
  if (Manager) return;
  eng::Scene* scene = eng::Scene::Current();
  if (!scene) {
    eng::Log::Error("GameServicePlatform: no scene loaded");
    return;
  }
  GameServicePlatform* found = scene->FindObjectOfType<GameServicePlatform>(true);
  // Only a front created here is given back ends and the local client; one found in the scene
  // keeps the wiring it already has.
  if (!found) {
    eng::GameObject* o = scene->CreateObject("GameServicePlatform");
    found = o->AddComponent<GameServicePlatform>();
    LocalGameService* local = LocalGameService::Ensure(*scene);
    found->NullPlatform = scene->CreateObject("NullPlatform", o)->AddComponent<BaseGamePlayServiceMgr>();
    found->GooglePlatform = scene->CreateObject("GooglePlatform", o)->AddComponent<GoogleGamePlayServiceMgr>();
    found->ApplePlatform = scene->CreateObject("ApplePlatform", o)->AddComponent<AppleGamePlayServiceMgr>();
    found->GooglePlatform->client = local;
    found->ApplePlatform->client = local;
  }
  Manager = found;
  Manager->Startup();
}

void GameServicePlatform::Startup() {
  if (m_bStartup) return;
  m_bStartup = true;
  // 1. Lives for the whole run, and so do the back ends it was wired with.
  scene().DontDestroyOnLoad(&gameObject());
  gameObject().isStatic = true;
  for (BaseGamePlayServiceMgr* b : {NullPlatform, static_cast<BaseGamePlayServiceMgr*>(GooglePlatform),
                                    static_cast<BaseGamePlayServiceMgr*>(ApplePlatform)})
    if (b) scene().DontDestroyOnLoad(&b->gameObject());
  // CallbackAchievement looks rewards up in this table.
  GPGSIds::Load();
  // 2. Both platform back ends.
  if (GooglePlatform) GooglePlatform->Init();
  // Needed although this back end is not chosen below: its Init is what switches its object off.
  if (ApplePlatform) ApplePlatform->Init();
  // 3. This game always runs on the Android service.
  m_Platform = ePlatform::android;
  NowPlatform = GooglePlatform;
  // The null back end reports the player as signed in, so calls pass the sign-in checks and then
  // send nothing. If it is not wired either, NowPlatform stays null, which is why the methods
  // below test it.
  if (!NowPlatform) {
    eng::Log::Warning("GameServicePlatform: no Google back end wired; using the null back end");
    NowPlatform = NullPlatform;
  }
  // 4.
  if (NowPlatform && NowPlatform == NullPlatform) NowPlatform->Init();
}

void GameServicePlatform::SignIn() {
  // The flag is set only by a call that finds the player already signed in. A first call may start
  // the sign-in and leave it false; a later one sees the success and sets it, and from then on
  // this line returns at once.
  if (m_bSignInit || !NowPlatform) return;
  if (NowPlatform->IsSignIn())
    m_bSignInit = true;
  else
    NowPlatform->SignIn();
}

void GameServicePlatform::ShowAchievementsUI() {
  SignIn();
  if (NowPlatform) NowPlatform->ShowAchievementsUI();
}

void GameServicePlatform::ShowLeadboard() {
  SignIn();
  if (NowPlatform) NowPlatform->ShowLeaderboard();
}

void GameServicePlatform::AchievementProgress(const std::string& achievementID) {
  if (!NowPlatform || !NowPlatform->IsSignIn()) return;
  // The back end keeps the lambda until the service answers, and the front may be gone by then, so
  // the lambda checks this pointer before using `this`.
  std::weak_ptr<char> alive = m_Alive;
  NowPlatform->ReportProgress(achievementID, [this, alive](const std::string& id) {
    if (!alive.expired()) CallbackAchievement(id);
  });
}

void GameServicePlatform::IncrementAchievement(const std::string& achievementID, int totalsteps) {
  if (!NowPlatform || !NowPlatform->IsSignIn()) return;
  std::weak_ptr<char> alive = m_Alive;
  NowPlatform->IncrementAchievement(achievementID, totalsteps, [this, alive](const std::string& id) {
    if (!alive.expired()) CallbackAchievement(id);
  });
}

void GameServicePlatform::ReportScore(const std::string& leaderboardID, int64_t score) {
  if (!NowPlatform || !NowPlatform->IsSignIn()) return;
  NowPlatform->ReportScore(leaderboardID, score);
}

void GameServicePlatform::AddAchievementCallback(AchievementCallback callback) {
  if (!callback) return;
  // Adding the same callback twice keeps one entry, so a listener is not called twice for one
  // reward.
  if (std::find(CallbackAchievementList.begin(), CallbackAchievementList.end(), callback) !=
      CallbackAchievementList.end())
    return;
  // One watch per object is enough, since ForgetListenersOf removes every entry whose target lives
  // there. A callback without an object gets no watch and stays until it is deleted explicitly.
  if (eng::GameObject* o = callback.object())
    if (!o->GetComponent<AchievementCallbackWatch>()) o->AddComponent<AchievementCallbackWatch>();
  CallbackAchievementList.push_back(std::move(callback));
}

void GameServicePlatform::DeleteAchievementCallback(const AchievementCallback& callback) {
  std::erase(CallbackAchievementList, callback);
}

void GameServicePlatform::ForgetListenersOf(const eng::GameObject* obj) {
  if (!obj) return;
  std::erase_if(CallbackAchievementList, [obj](const AchievementCallback& c) { return c.object() == obj; });
}

namespace {
// The random item of an achievement reward comes from a generator of its own: whether and when
// the game service confirms an achievement must not shift play.
eng::Random& RewardRandom() {
  static eng::Random r(static_cast<uint64_t>(eng::Clock::UtcMilliseconds()));
  return r;
}
}  // namespace

void GameServicePlatform::CallbackAchievement(const std::string& achievementID) {
  const GPGSIds::Entry* e = GPGSIds::Find(achievementID);
  // An unknown identifier, or one without a reward, ends here: nothing is saved and no listener is
  // called. The same holds below when there is no profile.
  if (!e || e->reward == GPGSIds::eReward::None) return;
  UserInfo* u = UserInfo::Manager;
  if (!u) {
    eng::Log::Warning("GameServicePlatform: no profile to reward");
    return;
  }
  switch (e->reward) {
    case GPGSIds::eReward::Gem1: u->CreditGems(1, SaveMode::WithNextSave); break;
    case GPGSIds::eReward::RandomItem1:
      u->CreditItem(RewardRandom().RangeInt(0, UserInfo::ItemMax), 1, SaveMode::WithNextSave);
      break;
    case GPGSIds::eReward::EachItem1:
      // Each item index from 0 to ItemMax - 1 is credited separately, without a save of its own.
      for (int i = 0; i < UserInfo::ItemMax; ++i) u->CreditItem(i, 1, SaveMode::WithNextSave);
      break;
    case GPGSIds::eReward::EachItem2:
      for (int i = 0; i < UserInfo::ItemMax; ++i) u->CreditItem(i, 2, SaveMode::WithNextSave);
      break;
    case GPGSIds::eReward::None: break;
  }
  // The credits above were left for the next save, so this single call covers them all. It comes
  // before the listeners, which therefore run with the reward already in the profile.
  u->Save();
  // By index: a listener may add or remove listeners.
  for (size_t i = 0; i < CallbackAchievementList.size(); ++i) {
    // A copy, because a listener that adds or removes entries can move or destroy the element in
    // the vector while it is still running.
    const AchievementCallback cb = CallbackAchievementList[i];
    if (cb) cb();
  }
}

void GameServicePlatform::OnDestroy() {
  if (Manager == this) Manager = nullptr;
}

namespace {

void ForgetListeners(const eng::GameObject* obj) {
  // The front may be destroyed before the listener's object; it resets Manager when it goes, and
  // then there is no list left to tidy.
  if (GameServicePlatform::Manager) GameServicePlatform::Manager->ForgetListenersOf(obj);
}

}  // namespace

// Both: OnDestroy comes only to a watch that woke, the destructor to every one.
AchievementCallbackWatch::~AchievementCallbackWatch() { ForgetListeners(&gameObject()); }

// When both this and the destructor run for one watch, the second pass finds no entries left and
// changes nothing.
void AchievementCallbackWatch::OnDestroy() { ForgetListeners(&gameObject()); }
