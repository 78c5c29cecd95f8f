/*
 * Carries out each stage operation by passing it to the stage, collection, world and player
 * objects in a fixed order. Loading lays out the stage and hands its record to the collection
 * manager; BeginPlay then starts the player line and shows the button. The references are followed
 * without a null check, so the record must be complete, and Init and Prepare come before play.
 */
#include "flow/StageSession.h"

#include "core/UserInfo.h"
#include "stage/CollectionMgr.h"
#include "stage/OutdoorWorld.h"
#include "stage/Player.h"
#include "stage/PlayerButton.h"
#include "stage/StageMgr.h"
#include "stage/World.h"

namespace {

int ProfileStage() { return UserInfo::Manager ? UserInfo::Manager->NowStage : 0; }

}  // namespace

void StageSession::Init() {
  m_Refs.StageManager->Init();
  m_Refs.CollectionManager->Init();
  m_Refs.WorldManager->Init();
  m_Refs.OutDoor->Init();
}

void StageSession::Prepare() {
  m_Refs.KeyPlayer->StageManager = m_Refs.StageManager;
  m_Refs.KeyPlayer->OutDoor = m_Refs.OutDoor;
  m_Refs.PlayButton->KeyPlayer = m_Refs.KeyPlayer;
  m_Refs.KeyPlayer->Init();
}

void StageSession::Reload(int stage) {
  m_Refs.StageManager->Load(stage);
  // Without stages there is no record to take the reward from.
  if (m_Refs.StageManager->NowStage) m_Refs.CollectionManager->Load(stage, *m_Refs.StageManager->NowStage);
}

void StageSession::LoadForTitle(int stage) {
  Reload(stage);
  m_Refs.WorldManager->Load(stage);
  m_Refs.OutDoor->UpdateWorld();
}

void StageSession::Start(int stage) {
  Reload(stage);
  StartLoaded();
}

void StageSession::StartLoaded() {
  m_Refs.StageManager->GameStart();
  BeginPlay();
}

void StageSession::Restart() {
  m_Refs.StageManager->GameRestart();
  BeginPlay();
}

void StageSession::Continue() {
  m_Refs.KeyPlayer->GameContinue();
  m_Refs.PlayButton->Show();
}

int StageSession::Advance(bool withDecorations) {
  // The profile moves first, so that s is the new index and the loads below agree on it. The
  // player line is not started here; that is left to BeginPlay.
  if (UserInfo::Manager) UserInfo::Manager->NextStage();
  const int s = ProfileStage();
  m_Refs.StageManager->Load(s);
  m_Refs.StageManager->GameStart();
  if (m_Refs.StageManager->NowStage) m_Refs.CollectionManager->Load(s, *m_Refs.StageManager->NowStage);
  m_Refs.WorldManager->NextStage(s);
  if (withDecorations) m_Refs.OutDoor->UpdateWorld();
  return s;
}

void StageSession::BeginPlay() {
  m_Refs.KeyPlayer->GameStart();
  m_Refs.PlayButton->Show();
}

// Nothing here remembers an earlier call, so a second call for the same clear would credit its
// stars again.
int StageSession::CreditClear() {
  const int stars = m_Refs.StageManager->GetStarCount();
  // One gem per star; the reward's save below stores them.
  if (UserInfo::Manager) UserInfo::Manager->CreditGems(stars, SaveMode::WithNextSave);
  m_Refs.CollectionManager->ShowCollection();
  return stars;
}

void StageSession::PlayStage(int level) {
  if (UserInfo::Manager) {
    UserInfo::Manager->NowStage = level;
    // MaxStage only rises: at 12, playing level 4 leaves it at 12, while level 20 raises it to 20.
    if (UserInfo::Manager->MaxStage < level) UserInfo::Manager->MaxStage = level;
  }
  LoadForTitle(level);
  StartLoaded();
}

bool StageSession::IsTimed() const { return m_Refs.StageManager->IsTimeMode(); }
