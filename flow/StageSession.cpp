/*
 * Lays, starts, continues, credits and replays a stage by driving the stage, reward, scenery and
 * player objects in a set order. Starting and retrying end in BeginPlay, which opens a recording
 * on the tape, if there is one, before it sets the player going. PlayReplay first puts aside the
 * random stream, the speed grades and the items in force, then lays the recorded stage and hands
 * the button to the tape; EndReplay puts them back. The tape and the HUD are optional, while the
 * objects in the record are used without a null check.
 */
#include "flow/StageSession.h"

#include <fmt/format.h>

#include "core/UserInfo.h"
#include "engine/Prefs.h"
#include "engine/Random.h"
#include "flow/PanelGame.h"
#include "flow/Replay.h"
#include "flow/StageTape.h"
#include "kit/Label.h"
#include "ui/RandomGiftBox.h"
#include "stage/StageItem.h"
#include "stage/StageItemMgr.h"
#include "stage/CollectionMgr.h"
#include "stage/OutdoorWorld.h"
#include "stage/Player.h"
#include "stage/PlayerButton.h"
#include "stage/StageMgr.h"
#include <algorithm>
#include "stage/World.h"

namespace {

int ProfileStage() { return UserInfo::Manager ? UserInfo::Manager->NowStage : 0; }

}  // namespace

void StageSession::Init() {
  // The stage list comes first, since the objects after it may need the stage count.
  m_Refs.StageManager->Init();
  m_Refs.CollectionManager->Init();
  m_Refs.WorldManager->Init();
  m_Refs.OutDoor->Init();
}

void StageSession::Prepare() {
  m_Refs.KeyPlayer->StageManager = m_Refs.StageManager;
  m_Refs.KeyPlayer->OutDoor = m_Refs.OutDoor;
  m_Refs.PlayButton->KeyPlayer = m_Refs.KeyPlayer;
  // Comes after the links above, so that the player's Init finds them set.
  m_Refs.KeyPlayer->Init();
}

void StageSession::Reload(int stage) {
  // Told before Load, at the point where PlayReplay sets the stream to the record's layout state;
  // by the end of Load the stream may have moved on.
  if (m_Tape) m_Tape->Laid();
  m_Refs.StageManager->Load(stage);
  // Without stages there is no record to take the reward from.
  if (m_Refs.StageManager->NowStage) m_Refs.CollectionManager->Load(stage, *m_Refs.StageManager->NowStage);
}

// Lays the stage with its scenery and decorations but does not start it; StartLoaded can follow,
// as in PlayStage.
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

// Starts the stage already loaded again, without another Load of stage or reward; through
// BeginPlay the retry is a new run on the tape.
void StageSession::Restart() {
  if (m_Tape) m_Tape->Laid();
  m_Refs.StageManager->GameRestart();
  BeginPlay();
}

// Goes past BeginPlay on purpose: a continued attempt is no run from the start, so no new
// recording is begun.
void StageSession::Continue() {
  m_Refs.KeyPlayer->GameContinue();
  m_Refs.PlayButton->Show();
}

// The profile moves first, so the index read after it is the new stage. The stage manager's
// GameStart is already done here, so BeginPlay alone is enough to go on.
int StageSession::Advance(bool withDecorations) {
  if (UserInfo::Manager) UserInfo::Manager->NextStage();
  const int s = ProfileStage();
  if (m_Tape) m_Tape->Laid();
  m_Refs.StageManager->Load(s);
  m_Refs.StageManager->GameStart();
  if (m_Refs.StageManager->NowStage) m_Refs.CollectionManager->Load(s, *m_Refs.StageManager->NowStage);
  m_Refs.WorldManager->NextStage(s);
  if (withDecorations) m_Refs.OutDoor->UpdateWorld();
  return s;
}

void StageSession::BeginPlay() {
  // Everything in the start record is read before the player's GameStart below, so it describes
  // the stage as the run finds it.
  if (m_Tape && !m_Tape->Playing() && m_Refs.StageManager->NowStage) {
    StageTape::RunStart start;
    start.stage = m_Refs.StageManager->NowLevel();
    start.content = StageContentHash(*m_Refs.StageManager->NowStage);
    start.avatar = m_Refs.KeyPlayer->AvatarId();
    if (StageItemMgr* items = m_Refs.StageManager->ItemManger) start.pickupTurn = items->transform().localRotation;
    start.pickupGroups = PickupGroups();
    for (const eng::GameObject* d : m_Refs.OutDoor->ObjList)
      if (d && !d->activeSelf()) ++start.lockedDecorations;
    m_Tape->BeginRun(start, *m_Refs.KeyPlayer, *m_Refs.PlayButton, m_Hud);
  }
  m_Refs.KeyPlayer->GameStart();
  m_Refs.PlayButton->Show();
}

void StageSession::UseTape(StageTape* tape, PanelGame* hud) {
  m_Tape = tape;
  m_Hud = hud;
  if (hud) hud->Tape = tape;
}

// Writes one part per group, separated by commas: a leading '-' for a group switched off, then 1
// or 0 for each child that is a pickup. An active group with pickups on, off, on and an inactive
// one with two on give "101,-11".
std::string StageSession::PickupGroups() const {
  std::string out;
  const StageItemMgr* items = m_Refs.StageManager->ItemManger;
  if (!items) return "-";
  for (const eng::GameObject* g : items->GroupList) {
    if (!out.empty()) out += ',';
    if (!g || !g->activeSelf()) out += '-';
    if (!g) continue;
    for (const eng::GameObject* child : g->children())
      if (child->GetComponent<StageItem>()) out += child->activeSelf() ? '1' : '0';
  }
  return out.empty() ? "-" : out;
}

// Reads the text of PickupGroups back in the same order of groups and children. From "101,-11" the
// second part loses its '-', both its pickups are set on and the group itself off. Groups past the
// end of the text, and pickups past the end of their part, are switched off.
void StageSession::ApplyPickupGroups(const std::string& groups) {
  StageItemMgr* items = m_Refs.StageManager->ItemManger;
  if (!items) return;
  size_t at = 0;
  for (eng::GameObject* g : items->GroupList) {
    const size_t end = std::min(groups.find(',', at), groups.size());
    std::string part = at < groups.size() ? groups.substr(at, end - at) : std::string("-");
    // Moves on before the null check, so a null group still uses up its part and the later ones
    // stay aligned.
    at = end + 1;
    if (!g) continue;
    const bool on = part.empty() || part[0] != '-';
    if (!on) part.erase(0, 1);
    size_t k = 0;
    for (eng::GameObject* child : g->children())
      if (child->GetComponent<StageItem>()) {
        child->SetActive(k < part.size() && part[k] == '1');
        ++k;
      }
    g->SetActive(on);
  }
}

bool StageSession::Replaying() const { return m_Tape && m_Tape->Playing(); }

bool StageSession::PlayReplay(const ReplayRecord& r, std::string* why) {
  StageMgr& stages = *m_Refs.StageManager;
  // The range is tested before the list is indexed, and the content hash must equal the recorded
  // one. Nothing has been changed yet, so a refusal has nothing to undo.
  if (!m_Tape || r.stage < 0 || r.stage >= static_cast<int>(stages.StageList.size()) ||
      StageContentHash(stages.StageList[static_cast<size_t>(r.stage)]) != r.content) {
    if (why) *why = OtherVersionMessage(r.stage);
    return false;
  }
  Player& player = *m_Refs.KeyPlayer;
  // Taken before the first change below, as these are the values EndReplay restores.
  m_StreamBefore = eng::Random::Play().State();
  m_LineGradeBefore = player.LineSpeedGrade();
  m_AngleGradeBefore = player.AngleSpeedGrade();
  if (m_Hud) {
    m_ItemsBefore = {m_Hud->bUseSpeedItem, m_Hud->bUsePowerItem, m_Hud->bUseStopItem,
                     m_Hud->SpeedItemTime, m_Hud->PowerItemTime, m_Hud->StopItemTime};
    // The run began with none in force.
    PutItemsInForce({});
  }
  player.bReplay = true;
  player.ReplayLockedDecorations = r.lockedDecorations;
  player.UseAvatar(r.avatar);
  player.SetLineSpeed(false);
  player.SetAngleSpeed(false);
  // The stage as the run found it.
  eng::Random::Play().SetState(r.layout);
  stages.Load(r.stage);
  stages.GameStart();
  // Also covers a session without a HUD, where PutItemsInForce was not called.
  stages.UseItemTime(false);
  if (StageItemMgr* items = stages.ItemManger) items->transform().localRotation = r.pickupTurn;
  ApplyPickupGroups(r.pickupGroups);
  m_Refs.WorldManager->Load(r.stage);
  // The HUD as in play (its stage's number and time), without the gift box and the jackpot: a
  // replay pays nothing. Its draws come before the run's stream is set.
  if (m_Hud) {
    m_Hud->Show();
    if (m_Hud->GiftBox) m_Hud->GiftBox->Hide();
    m_Hud->bJackPotCheck = false;
    // The number shown counts from 1 and is padded to three digits: stage index 4 reads "005".
    m_Hud->lblLevelNum->SetText(fmt::format("{:03}", r.stage + 1));
  }
  // Play, on the run's stream, with the run's presses only.
  eng::Random::Play().SetState(r.play);
  m_Refs.PlayButton->bLocked = true;
  player.GameStart();
  m_Refs.PlayButton->Show();
  m_Tape->Play(r, *m_Refs.PlayButton, m_Hud);
  return true;
}

void StageSession::EndReplay() {
  // A second call would put back the saved values of a playback already over, undoing what changed
  // since.
  if (!Replaying()) return;
  Player& player = *m_Refs.KeyPlayer;
  m_Tape->StopPlaying();
  // Cut short: the line stops where it is (no level event, the replay mode still on).
  if (player.Status() == Player::eStatus::play) player.StageClear();
  player.bReplay = false;
  m_Refs.PlayButton->bLocked = false;
  if (UserInfo::Manager) player.UseAvatar(UserInfo::Manager->MineObjectID);
  player.SetLineSpeed(m_LineGradeBefore);
  player.SetAngleSpeed(m_AngleGradeBefore);
  if (m_Hud) PutItemsInForce(m_ItemsBefore);
  // Put back last, so that no draw made by the steps above shifts the stream that play goes on
  // with.
  eng::Random::Play().SetState(m_StreamBefore);
}

// The gems must be credited before ShowCollection, because they wait for its save. The count is
// read once, so the caller shows the number that was paid.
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
    // The highest stage only rises: with MaxStage 7, playing level 3 leaves it at 7 and level 9
    // makes it 9.
    if (UserInfo::Manager->MaxStage < level) UserInfo::Manager->MaxStage = level;
  }
  LoadForTitle(level);
  StartLoaded();
}

bool StageSession::IsTimed() const { return m_Refs.StageManager->IsTimeMode(); }

// Needs a HUD: both callers test m_Hud first. An empty ItemsInForce, as PlayReplay passes, clears
// what is running.
void StageSession::PutItemsInForce(const ItemsInForce& items) {
  PanelGame& hud = *m_Hud;
  hud.bUseSpeedItem = items.speed;
  hud.bUsePowerItem = items.power;
  hud.bUseStopItem = items.stop;
  hud.SpeedItemTime = items.speedLeft;
  hud.PowerItemTime = items.powerLeft;
  hud.StopItemTime = items.stopLeft;
  const bool inForce[] = {items.speed, items.power, items.stop};
  // The list is taken in the order speed, power, stop; a shorter list is accepted and entries
  // after the third are left alone.
  for (size_t k = 0; k < hud.ViewTimeLimitList.size() && k < 3; ++k)
    if (hud.ViewTimeLimitList[k]) hud.ViewTimeLimitList[k]->SetActive(inForce[k]);
  m_Refs.StageManager->UseItemTime(items.stop);
}
