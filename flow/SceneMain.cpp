#include "flow/SceneMain.h"

#include <string>

#include "core/BackKeyScript.h"
#include "core/GPGSIds.h"
#include "core/GameReports.h"
#include "core/GlobalData.h"
#include "core/UserInfo.h"
#include "engine/Draw.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "flow/PanelGame.h"
#include "stage/CollectionMgr.h"
#include "stage/OutdoorWorld.h"
#include "stage/Player.h"
#include "stage/StageMgr.h"
#include "stage/World.h"
#include "ui/PanelCommon.h"
#include "ui/PanelFail.h"
#include "ui/PanelPause.h"
#include "ui/PanelResult.h"
#include "ui/PanelTitle.h"
#include "ui/UIExitGame.h"
#include "ui/UIOption.h"

SceneMain::~SceneMain() {
  if (Manager == this) Manager = nullptr;
}

int SceneMain::ProfileStage() { return UserInfo::Manager ? UserInfo::Manager->NowStage : 0; }

void SceneMain::Awake() {
  // 1-2. The global managers first: everything below reads the profile or the options.
  Manager = this;
  Player::Host = this;
  GlobalData::Init();
  // 3-4. The stage list, then what needs the stage count.
  if (StageManager) StageManager->Init();
  if (CollectionManager) CollectionManager->Init();
  if (WorldManager) WorldManager->Init();
  if (OutDoor) OutDoor->Init();
  // 5. The reward-object camera is on only while a result is shown.
  if (CollectCamera) CollectCamera->SetEnabled(false);
  // 6. The interstitial cadence of earlier runs.
  NextADStage = eng::Prefs::GetInt(ADStageKey, NextADStage);
}

void SceneMain::Start() {
  // 1. The bottom of the back-key stack.
  if (auto* back = BackKeyScript::GetManager()) back->SetBack(&gameObject(), true);
  // 2.
  if (KeyPlayer) KeyPlayer->Init();
  // 3. The three notifications, for the life of the scene.
  Unsubscribe();
  Player::NotifyEnemyHit.Add(this, &SceneMain::NotifyEnemyHit);
  Player::NotifyStageClear.Add(this, &SceneMain::NotifyStageClear);
  PanelGame::NotifyTimeOver.Add(this, &SceneMain::NofityTimeOver);
  // 4. A player already past the next interstitial stage gets a full cadence first (not saved).
  const int s = ProfileStage();
  if (s >= NextADStage) NextADStage = s + ShowADCount;
  // 5. The profile's stage behind the title.
  if (StageManager) StageManager->Load(s);
  if (CollectionManager && StageManager && StageManager->NowStage) CollectionManager->Load(s, *StageManager->NowStage);
  if (WorldManager) WorldManager->Load(s);
  if (OutDoor) OutDoor->UpdateWorld();
  // 6. Wiring.
  if (FailPanel) FailPanel->SM = this;
  if (ResultPanel) ResultPanel->SM = this;
  if (TitlePanel) TitlePanel->SM = this;
  if (PausePanel) PausePanel->SM = this;
  if (KeyPlayer) {
    KeyPlayer->StageManager = StageManager;
    KeyPlayer->OutDoor = OutDoor;
  }
  if (GamePanel) {
    GamePanel->StageManager = StageManager;
    GamePanel->KeyPlayer = KeyPlayer;
  }
  if (CommonPanel) CommonPanel->pause = PausePanel;
  if (ResultPanel && !ResultPanel->CollectCamera) ResultPanel->CollectCamera = CollectCamera;
  // 7. Panels: the title over the stage, everything else hidden.
  if (TitlePanel) TitlePanel->Show();
  if (GamePanel) GamePanel->Hide();
  if (FailPanel) FailPanel->HideNormal();
  if (ResultPanel) ResultPanel->HideNormal();
  if (ExitPanel) ExitPanel->HideNormal();
  if (OptionPanel) OptionPanel->HideNormal();
  if (PausePanel) PausePanel->Hide();
  // The header stays from here on; it shows the wallet as it is and no pause button yet.
  if (CommonPanel) CommonPanel->Show();
  // 8.
  GameReports().SignIn();
}

void SceneMain::OnDestroy() {
  Unsubscribe();
  if (Player::Host == this) Player::Host = nullptr;
  if (Manager == this) Manager = nullptr;
}

void SceneMain::Unsubscribe() {
  Player::NotifyEnemyHit.RemoveAll(this);
  Player::NotifyStageClear.RemoveAll(this);
  PanelGame::NotifyTimeOver.RemoveAll(this);
}

void SceneMain::LoadStageForTitle(int stage) {
  if (StageManager) StageManager->Load(stage);
  if (CollectionManager && StageManager && StageManager->NowStage)
    CollectionManager->Load(stage, *StageManager->NowStage);
}

void SceneMain::ShowPauseButton(bool bShow) {
  if (CommonPanel) CommonPanel->ShowPauseBtn(bShow);
}

void SceneMain::PlayStopped() {
  // Hide also clears the pause flag, which an open exit panel may hold: only an open pause goes.
  if (PausePanel && PausePanel->gameObject().activeSelf()) PausePanel->Hide();
  ShowPauseButton(false);
}

void SceneMain::GameStart() {
  eng::Log::Info("GameStart");
  m_Stage = eStage::game;
  if (PausePanel) PausePanel->Hide();
  if (TitlePanel) TitlePanel->Hide();
  ShowPauseButton(true);
  if (GamePanel) GamePanel->Show();
  LoadStageForTitle(ProfileStage());
  if (StageManager) StageManager->GameStart();
  if (KeyPlayer) KeyPlayer->GameStart();
  ShowAD();
}

void SceneMain::GameRestart() {
  eng::Log::Info("GameRestart");
  m_Stage = eStage::game;
  if (ResultPanel) ResultPanel->Hide(true);
  if (PausePanel) PausePanel->Hide();
  if (FailPanel) FailPanel->Hide(true);
  ShowPauseButton(true);
  if (GamePanel) GamePanel->Show();
  // Rings whole, arcs and pickups afresh, contacts forgotten.
  if (StageManager) StageManager->GameRestart();
  if (KeyPlayer) KeyPlayer->GameStart();
}

void SceneMain::GameContinue() {
  eng::Log::Info("GameContinue");
  m_Stage = eStage::game;
  if (FailPanel) FailPanel->Hide(true);
  if (PausePanel) PausePanel->Hide();
  if (CommonPanel) CommonPanel->UpdateInfo();
  ShowPauseButton(true);
  if (GamePanel) GamePanel->Show();
  // The stage goes on where it stopped.
  if (KeyPlayer) KeyPlayer->GameContinue();
}

void SceneMain::Fail(const char* logPrefix) {
  ++FailContinueCount;
  m_Stage = eStage::fail;
  if (GamePanel) GamePanel->Hide();
  PlayStopped();
  if (FailPanel) FailPanel->Show(true);
  if (FailContinueCount == FailAchievementCount)
    Achieve(GPGSIds::achievement_its_okay_if_you_fail);
  eng::Log::Info(logPrefix + std::to_string(FailContinueCount));
}

void SceneMain::Achieve(const std::string& achievementID) { GameReports().AchievementProgress(achievementID); }

void SceneMain::Step(const std::string& achievementID, int totalsteps) {
  GameReports().IncrementAchievement(achievementID, totalsteps);
}

void SceneMain::NotifyEnemyHit() { Fail("Failcount(inEnmeyHit) : "); }

void SceneMain::NofityTimeOver() {
  if (m_Stage == eStage::clear) return;  // cleared first
  Fail("Failcount(inTimeOver) : ");
}

void SceneMain::NotifyStageClear() {
  if (m_Stage == eStage::fail) return;  // failed first
  FailContinueCount = 0;
  m_Stage = eStage::clear;
  if (GamePanel) GamePanel->Hide();
  PlayStopped();
  const int stars = StageManager ? StageManager->GetStarCount() : 1;
  // One gem per star; the reward's save below stores them.
  if (UserInfo::Manager) UserInfo::Manager->CreditGems(stars, SaveMode::WithNextSave);
  if (CollectionManager)
    CollectionManager->ShowCollection();
  else if (UserInfo::Manager)
    UserInfo::Manager->Save();
  // The header shows the star gems and whatever the reward paid.
  if (CommonPanel) CommonPanel->UpdateInfo();
  if (ResultPanel) ResultPanel->SetBeforeShow(stars);
  // One step of each finder achievement, the award of the stars, and on a timed stage one step of
  // each time traveller.
  Step(GPGSIds::achievement_find_master, 10);
  Step(GPGSIds::achievement_find_champions, 50);
  Step(GPGSIds::achievement_lord_of_the_finder, 100);
  if (stars >= 3)
    Achieve(GPGSIds::achievement_excellent_award);
  else if (stars == 2)
    Achieve(GPGSIds::achievement_so_so_award);
  else if (stars == 1)
    Achieve(GPGSIds::achievement_its_a_shame_award);
  if (StageManager && StageManager->IsTimeMode()) {
    Step(GPGSIds::achievement_im_time_traveler, 5);
    Step(GPGSIds::achievement_im_time_traveler_2, 10);
    Step(GPGSIds::achievement_im_time_traveler_3, 20);
  }
}

bool SceneMain::ShowAD() {
  // Timed stages are never interrupted.
  if (StageManager && StageManager->IsTimeMode()) return true;
  const int stage = ProfileStage();
  if (stage < NextADStage) return false;
  // Due; the ad manager may still refuse within its cool-down (and without an ad service there is
  // nothing to show). The next attempt comes at the next start or next stage.
  if (!GameReports().ShowInterstitial(false)) return false;
  NextADStage = stage + ShowADCount;
  eng::Prefs::SetInt(ADStageKey, NextADStage);
  eng::Prefs::Save();
  return true;
}

void SceneMain::NextStage() {
  eng::Log::Info("NextStage");
  if (ResultPanel) ResultPanel->Hide(true);
  if (PausePanel) PausePanel->Hide();
  m_Stage = eStage::game;
  if (UserInfo::Manager) UserInfo::Manager->NextStage();
  const int s = ProfileStage();
  if (StageManager) {
    StageManager->Load(s);
    StageManager->GameStart();
  }
  if (CollectionManager && StageManager && StageManager->NowStage) CollectionManager->Load(s, *StageManager->NowStage);
  if (WorldManager) WorldManager->NextStage(s);
  if (OutDoor) OutDoor->UpdateWorld();
  ShowPauseButton(true);
  if (GamePanel) GamePanel->Show();
  if (KeyPlayer) KeyPlayer->GameStart();
  ShowAD();
}

void SceneMain::GoHome() {
  if (m_Stage == eStage::clear) {
    // The cleared stage counts: the title comes up over the next one.
    if (UserInfo::Manager) UserInfo::Manager->NextStage();
    const int s = ProfileStage();
    if (StageManager) {
      StageManager->Load(s);
      StageManager->GameStart();
    }
    if (CollectionManager && StageManager && StageManager->NowStage)
      CollectionManager->Load(s, *StageManager->NowStage);
    if (WorldManager) WorldManager->NextStage(s);
  } else {
    // Progress on the abandoned stage is lost.
    LoadStageForTitle(ProfileStage());
  }
  m_Stage = eStage::title;
  if (TitlePanel) TitlePanel->Show();
  if (GamePanel) GamePanel->Hide();
  if (FailPanel) FailPanel->Hide(true);
  if (ResultPanel) ResultPanel->Hide(true);
  if (ExitPanel) ExitPanel->Hide(true);
  if (OptionPanel) OptionPanel->Hide(true);
  if (PausePanel) PausePanel->Hide();
  ShowPauseButton(false);
}

void SceneMain::ShowOption() {
  if (OptionPanel) OptionPanel->Show(true);
}

void SceneMain::OnEscFunc() {
  // No panel holds the back key: the click, then the exit confirmation opens, or closes if open.
  if (ExitPanel) ExitPanel->ToggleByBackKey();
}

void SceneMain::UpdateUserCoinGem() {
  if (CommonPanel) CommonPanel->UpdateInfo();
}

void SceneMain::UpdateUserItem() {
  if (GamePanel) GamePanel->UpdateItemInfo();
}
