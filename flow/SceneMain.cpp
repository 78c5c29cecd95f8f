#include "flow/SceneMain.h"

#include <string>

#include "core/BackKeyScript.h"
#include "core/GPGSIds.h"
#include "core/GameReports.h"
#include "core/GlobalTextScript.h"
#include "core/GlobalData.h"
#include "core/SoundManager.h"
#include "core/UserInfo.h"
#include "core/ProgramDefine.h"
#include "engine/Draw.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Time.h"
#include "flow/PanelGame.h"
#include "flow/StageTape.h"
#include "kit/Button.h"
#include "kit/UIInput.h"
#include "stage/CollectionMgr.h"
#include "stage/CollectionObj.h"
#include "stage/OutdoorWorld.h"
#include "stage/Player.h"
#include "stage/PlayerButton.h"
#include "stage/StageMgr.h"
#include "stage/World.h"
#include "ui/PanelAvatar.h"
#include "ui/PanelAvatarUseMsg.h"
#include "ui/PanelCollection.h"
#include "ui/PanelCommon.h"
#include "ui/PanelDaily.h"
#include "ui/PanelJackpot.h"
#include "ui/PanelRating.h"
#include "ui/RandomGiftBox.h"
#include "ui/RewardFlights.h"
#include "ui/PanelFail.h"
#include "ui/PanelPause.h"
#include "ui/PanelResult.h"
#include "ui/PanelTitle.h"
#include "ui/UIExitGame.h"
#include "ui/UIOption.h"
#include "ui/UIStore.h"

SceneMain::~SceneMain() {
  if (Manager == this) Manager = nullptr;
}

int SceneMain::ProfileStage() { return UserInfo::Manager ? UserInfo::Manager->NowStage : 0; }

bool SceneMain::Wire(const SceneRefs& refs) {
  m_Refs = refs;
  m_Session = StageSession(refs);
  m_Session.UseTape(refs.Tape, refs.GamePanel);
  m_bWired = ReportMissingRefs(refs.Missing());
  if (!m_bWired) {
    // Switched off before they wake, the controller and everything it was handed never run:
    // nothing plays, and no panel reaches for what is missing.
    gameObject().SetActive(false);
    refs.ForEach([](std::string_view, const auto* p, RefNeed) {
      if (p) p->gameObject().SetActive(false);
    });
  }
  return m_bWired;
}

void SceneMain::Awake() {
  if (!m_bWired) {
    // Never handed its references.
    ReportMissingRefs(m_Refs.Missing());
    gameObject().SetActive(false);
    return;
  }
  // The global managers first: everything below reads the profile or the options.
  Manager = this;
  Player::Host = this;
  GlobalData::Init();
  // The stage list, then what needs the stage count.
  m_Session.Init();
  // The reward-object camera is on only while a result is shown.
  m_Refs.CollectCamera->SetEnabled(false);
  // The interstitial cadence of earlier runs.
  NextADStage = eng::Prefs::GetInt(ADStageKey, NextADStage);
}

void SceneMain::Start() {
  // The bottom of the back-key stack.
  if (auto* back = BackKeyScript::GetManager()) back->SetBack(&gameObject(), true);
  // The player line, wired to the stage and the scenery.
  m_Session.Prepare();
  // The three notifications, for the life of the scene.
  Unsubscribe();
  Player::NotifyEnemyHit.Add(this, &SceneMain::NotifyEnemyHit);
  Player::NotifyStageClear.Add(this, &SceneMain::NotifyStageClear);
  PanelGame::NotifyTimeOver.Add(this, &SceneMain::NofityTimeOver);
  // A player already past the next interstitial stage gets a full cadence first (not saved).
  const int s = ProfileStage();
  if (s >= NextADStage) NextADStage = s + ShowADCount;
  // The profile's stage behind the title.
  m_Session.LoadForTitle(s);
  // The panels that call back to the controller (the links between the panels, and from them to
  // the stage, are the builder's).
  m_Refs.FailPanel->SM = this;
  m_Refs.ResultPanel->SM = this;
  m_Refs.TitlePanel->SM = this;
  m_Refs.PausePanel->SM = this;
  m_Refs.StorePanel->SM = this;
  // Panels: the title over the stage, everything else hidden.
  m_Refs.TitlePanel->Show();
  m_Refs.GamePanel->Hide();
  m_Refs.FailPanel->HideNormal();
  m_Refs.ResultPanel->HideNormal();
  m_Refs.ExitPanel->HideNormal();
  m_Refs.OptionPanel->HideNormal();
  m_Refs.RatingPanel->HideNormal();
  m_Refs.PausePanel->Hide();
  m_Refs.StorePanel->HideNormal();
  m_Refs.CollectPanel->HideNormal();
  m_Refs.AvatarPanel->HideNormal();
  m_Refs.AvatarUseMsgPanel->HideNormal();
  m_Refs.JackpotPanel->Hide();
  // The daily reward decides itself whether one is due; it pays before the header comes up, so
  // the header shows the wallet with it.
  m_Refs.DailyPanel->Show(true);
  // The header stays from here on; it shows the wallet as it is and no pause button yet.
  m_Refs.CommonPanel->Show();
  // Replays: the buttons that offer them, the mark and the tap that ends one.
  m_Refs.Tape->Mark->SetActive(false);
  BindReplayControls();
  ShowReplayButtons();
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

void SceneMain::ShowPauseButton(bool bShow) { m_Refs.CommonPanel->ShowPauseBtn(bShow); }

void SceneMain::PlayStopped() {
  // Hide also clears the pause flag, which an open exit panel may hold: only an open pause goes.
  if (m_Refs.PausePanel->gameObject().activeSelf()) m_Refs.PausePanel->Hide();
  ShowPauseButton(false);
}

void SceneMain::GameStart() {
  eng::Log::Info("GameStart");
  m_Stage = eStage::game;
  m_Refs.PausePanel->Hide();
  m_Refs.TitlePanel->Hide();
  ShowPauseButton(true);
  m_Refs.GamePanel->Show();
  m_Session.Start(ProfileStage());
  ShowAD();
}

void SceneMain::GameRestart() {
  eng::Log::Info("GameRestart");
  m_Stage = eStage::game;
  m_Refs.ResultPanel->Hide(true);
  m_Refs.PausePanel->Hide();
  m_Refs.FailPanel->Hide(true);
  ShowPauseButton(true);
  m_Refs.GamePanel->Show();
  m_Session.Restart();
}

void SceneMain::GameContinue() {
  eng::Log::Info("GameContinue");
  m_Stage = eStage::game;
  m_Refs.FailPanel->Hide(true);
  m_Refs.PausePanel->Hide();
  m_Refs.CommonPanel->UpdateInfo();
  ShowPauseButton(true);
  m_Refs.GamePanel->Show();
  m_Session.Continue();
}

void SceneMain::Fail(const char* logPrefix, bool timeOver) {
  if (ReplayPlaying()) {
    EndReplay("fail");
    return;
  }
  // A continue goes on from here: that run's clear is not kept (a retry tapes afresh).
  m_Refs.Tape->Spoil("it was continued after a failure");
  ++FailContinueCount;
  m_Stage = eStage::fail;
  m_Refs.GamePanel->Hide();
  PlayStopped();
  m_Refs.FailPanel->bTimeOver = timeOver;
  m_Refs.FailPanel->Show(true);
  if (FailContinueCount == FailAchievementCount)
    Achieve(GPGSIds::achievement_its_okay_if_you_fail);
  eng::Log::Info(logPrefix + std::to_string(FailContinueCount));
}

void SceneMain::Achieve(const std::string& achievementID) { GameReports().AchievementProgress(achievementID); }

void SceneMain::Step(const std::string& achievementID, int totalsteps) {
  GameReports().IncrementAchievement(achievementID, totalsteps);
}

void SceneMain::NotifyEnemyHit() { Fail("Failcount(inEnmeyHit) : ", false); }

void SceneMain::NofityTimeOver() {
  if (m_Stage == eStage::clear && !ReplayPlaying()) return;  // cleared first
  Fail("Failcount(inTimeOver) : ", true);
}

void SceneMain::NotifyStageClear() {
  if (ReplayPlaying()) {
    EndReplay("clear");
    return;
  }
  if (m_Stage == eStage::fail) return;  // failed first
  // A run from the stage's start that beats the stage's best is kept, ended as play ends: before
  // the HUD goes (its play button lets go) and anything is credited. It is written, and the replay
  // buttons shown, in the next frame, out of play.
  {
    const int stage = m_Refs.StageManager->NowLevel();
    const int runStars = m_Refs.StageManager->GetStarCount();
    m_Refs.Tape->EndRun(runStars, stage * 100 + runStars * 10);
    m_ClearFrame = eng::Time::frameCount;
    m_bClearFollowUp = true;
  }
  FailContinueCount = 0;
  m_Stage = eStage::clear;
  m_Refs.GamePanel->Hide();
  PlayStopped();
  // The star gems and the reward, saved.
  const int stars = m_Session.CreditClear();
  // A collectible won opens its place in the album (a coin, star, letter or item has none).
  if (const CollectionObj* won = m_Refs.CollectionManager->NowCollection;
      won && won->CollType == CollectionObj::eCollType::def)
    m_Refs.CollectPanel->UpdateItem(won->ColID);
  // The header shows the star gems and whatever the reward paid, flying in from the avatar.
  RewardFlights::From(eng::Vec2{360, 600});
  m_Refs.CommonPanel->UpdateInfo();
  m_Refs.ResultPanel->SetBeforeShow(stars);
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
  if (m_Session.IsTimed()) {
    Step(GPGSIds::achievement_im_time_traveler, 5);
    Step(GPGSIds::achievement_im_time_traveler_2, 10);
    Step(GPGSIds::achievement_im_time_traveler_3, 20);
  }
}

bool SceneMain::ShowAD() {
  // Timed stages are never interrupted.
  if (m_Session.IsTimed()) return true;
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
  // Once in a profile's life the rating prompt comes instead; the result stays open behind it and
  // the next press moves on.
  if (m_Refs.RatingPanel->IsOpen()) {
    m_Refs.RatingPanel->Show(true);
    return;
  }
  m_Refs.ResultPanel->Hide(true);
  m_Refs.PausePanel->Hide();
  m_Stage = eStage::game;
  // The profile moves on; the scenery and the decorations glide to the new stage.
  m_Session.Advance(true);
  ShowPauseButton(true);
  m_Refs.GamePanel->Show();
  m_Session.BeginPlay();
  // Without an interstitial for this move (and not on a timed stage), a player with plenty of gems
  // who never changed the avatar is invited to, once in the profile's life.
  if (!ShowAD() && UserInfo::Manager && UserInfo::Manager->IsAvatarMsg()) m_Refs.AvatarUseMsgPanel->Show(true);
}

void SceneMain::GoHome() {
  m_Refs.Tape->StopRecording();
  if (m_Stage == eStage::clear) {
    // The cleared stage counts: the title comes up over the next one (the decorations stay).
    m_Session.Advance(false);
  } else {
    // Progress on the abandoned stage is lost.
    m_Session.Reload(ProfileStage());
  }
  m_Stage = eStage::title;
  m_Refs.TitlePanel->Show();
  m_Refs.GamePanel->Hide();
  m_Refs.FailPanel->Hide(true);
  m_Refs.ResultPanel->Hide(true);
  m_Refs.ExitPanel->Hide(true);
  m_Refs.OptionPanel->Hide(true);
  m_Refs.StorePanel->Hide(true);
  m_Refs.CollectPanel->Hide(true);
  m_Refs.AvatarPanel->Hide(true);
  m_Refs.PausePanel->Hide();
  ShowPauseButton(false);
  ShowReplayButtons();
}

void SceneMain::ShowOption() { m_Refs.OptionPanel->Show(true); }

void SceneMain::Update() {
  if (m_bClearFollowUp && eng::Time::frameCount > m_ClearFrame) KeepClearedRun();
  // Once the first frame is on screen, the fixed texts of every label are set up (and the back
  // key's watch on the gift box), so that nothing first shown in play creates anything then.
  if (!m_bLabelsPrepared && eng::Time::frameCount > 1) {
    m_bLabelsPrepared = true;
    std::vector<GlobalTextScript*> labels;
    scene().FindObjectsOfType(labels, true);
    for (GlobalTextScript* l : labels) l->Prepare();
    // The gift box takes the back key in play; its watch is put on now.
    if (BackKeyScript* back = BackKeyScript::GetManager(); back && m_Refs.GiftBox) back->Watch(&m_Refs.GiftBox->gameObject());
  }
  if (eng::Input::GetKeyDown(eng::KeyCode::Pause)) PauseByKey();
}

void SceneMain::KeepClearedRun() {
  m_bClearFollowUp = false;
  if (auto run = m_Refs.Tape->TakeEndedRun())
    if (ReplayShelf::Offer(*run)) eng::Log::Info("Replay kept: stage " + std::to_string(run->stage + 1));
  ShowReplayButtons();
}

bool SceneMain::PauseByKey() {
  if (m_Stage != eStage::game || ProgramDefine::bGamePause) return false;
  const BackKeyScript* back = BackKeyScript::GetManager();
  if (m_Refs.ExitPanel->IsOpen() || (back && back->nowBackObject != &gameObject())) return false;
  // The header's pause button is there only during play; anything drawn over it (an ad card, the
  // game service's screens) keeps the pause out as it keeps out a touch.
  const auto* button = m_Refs.CommonPanel->PauseBtn->GetComponent<kit::Button>();
  if (!button || !kit::UIInput::Reachable(scene(), *button)) return false;
  m_Refs.CommonPanel->OnBtnShowPause();
  return m_Refs.PausePanel->gameObject().activeSelf();
}

void SceneMain::OnEscFunc() {
  if (ReplayPlaying()) {
    EndReplay("cut");
    return;
  }
  // No panel holds the back key: the click, then the exit confirmation opens, or closes if open.
  m_Refs.ExitPanel->ToggleByBackKey();
}

void SceneMain::UpdateUserCoinGem() { m_Refs.CommonPanel->UpdateInfo(); }

void SceneMain::UpdateUserItem() { m_Refs.GamePanel->UpdateItemInfo(); }

// ---- replays ----

bool SceneMain::HasReplay(int stage) const {
  const ReplayRecord* r = stage >= 0 ? ReplayShelf::Find(stage) : nullptr;
  const auto& list = m_Refs.StageManager->StageList;
  return r && stage < static_cast<int>(list.size()) &&
         StageContentHash(list[static_cast<size_t>(stage)]) == r->content;
}

int SceneMain::TitleReplayStage() const {
  for (int s = ProfileStage(); s >= 0; --s)
    if (ReplayShelf::Find(s)) return HasReplay(s) ? s : -1;
  return -1;
}

void SceneMain::ShowReplayButtons() {
  StageTape& tape = *m_Refs.Tape;
  tape.TitleButton->gameObject().SetActive(TitleReplayStage() >= 0);
  tape.ResultButton->gameObject().SetActive(m_Stage == eStage::clear && HasReplay(m_Refs.StageManager->NowLevel()));
}

void SceneMain::BindReplayControls() {
  StageTape& tape = *m_Refs.Tape;
  tape.TitleButton->onClick = [this] {
    if (SoundManager::Manager) SoundManager::Manager->ClickSound();
    WatchReplay(TitleReplayStage());
  };
  tape.ResultButton->onClick = [this] {
    if (SoundManager::Manager) SoundManager::Manager->ClickSound();
    WatchReplay(m_Refs.StageManager->NowLevel());
  };
  // A tap ends a playback, once it has run a moment: the second click of a double click on the
  // button that started it is not taken for one.
  auto tapEnds = [this] {
    if (ReplayPlaying() && m_Refs.Tape->PlayedSteps() >= ReplayTapGraceSteps) EndReplay("cut");
  };
  tape.EndButton->onPress = [tapEnds](bool down) {
    if (down) tapEnds();
  };
  m_Refs.PlayButton->onPressWhileLocked = tapEnds;
  tape.onRanOut = [this] {
    if (ReplayPlaying()) EndReplay("unfinished");
  };
}

void SceneMain::WatchReplay(int stage) {
  if (!HasReplay(stage)) return;
  PlayReplay(*ReplayShelf::Find(stage));
}

bool SceneMain::PlayReplay(const ReplayRecord& record, std::string* why) {
  if (ReplayPlaying()) return false;
  if (m_Stage != eStage::title && m_Stage != eStage::clear) {
    if (why) *why = "a replay plays from the title or the result";
    return false;
  }
  m_Replay = record;
  std::string reason;
  m_ReplayFrom = m_Stage;
  // Out of sight while it plays: the title, or the result with its reward camera.
  if (m_Stage == eStage::title) {
    m_Refs.TitlePanel->Hide();
  } else {
    m_Refs.ResultPanel->gameObject().SetActive(false);
    m_Refs.CollectCamera->SetEnabled(false);
  }
  ShowPauseButton(false);
  if (!m_Session.PlayReplay(m_Replay, &reason)) {
    eng::Log::Warning("Replay refused: " + reason);
    if (why) *why = reason;
    m_Refs.GamePanel->Hide();
    if (m_ReplayFrom == eStage::title) {
      m_Refs.TitlePanel->Show();
    } else {
      m_Refs.ResultPanel->gameObject().SetActive(true);
      m_Refs.CollectCamera->SetEnabled(true);
    }
    return false;
  }
  m_Refs.Tape->Mark->SetActive(true);
  eng::Log::Info("Replay: stage " + std::to_string(record.stage + 1));
  return true;
}

void SceneMain::EndReplay(const char* result) {
  const bool clear = std::string_view(result) == "clear";
  ReplayOutcome out;
  out.done = true;
  out.cut = std::string_view(result) == "cut";
  out.stage = m_Replay.stage;
  out.result = result;
  out.digest = m_Refs.Tape->Digest ? m_Refs.Tape->Digest() : 0;
  out.matched = clear && m_Refs.Tape->PlayedSteps() + 1 == m_Replay.frames() && out.digest == m_Replay.digest;
  m_LastReplay = out;
  eng::Log::Info(std::string("Replay ended: ") + result + (out.matched ? ", as recorded" : out.cut ? "" : ", not as recorded"));
  m_Session.EndReplay();
  m_Refs.Tape->Mark->SetActive(false);
  m_Refs.GamePanel->Hide();
  if (m_ReplayFrom == eStage::title) {
    m_Session.LoadForTitle(ProfileStage());
    m_Refs.TitlePanel->Show();
  } else {
    m_Refs.ResultPanel->gameObject().SetActive(true);
    m_Refs.CollectCamera->SetEnabled(true);
  }
  ShowReplayButtons();
  if (onReplayEnded) onReplayEnded(m_LastReplay);
}
