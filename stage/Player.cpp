/*
 * Turns a held button into ring progress. Each frame in play, Update grows the line while the
 * button is held, then waits for the straw to fill and pulls the ring, or retracts the line after
 * a release. ButtonPress only sets the state that Update reads. Contacts enter through HitCol,
 * which either gives a pickup or fails the stage. At a ring change or stage end the button, avatar
 * and line are reset before the stage manager or the subscribers hear of it.
 */
#include "stage/Player.h"

#include <cstdio>
#include <string_view>

#include "core/GameReports.h"
#include "core/ProgramDefine.h"
#include "core/SoundManager.h"
#include "core/UserInfo.h"
#include "engine/Line.h"
#include "engine/Particles.h"
#include "engine/Physics.h"
#include "engine/Prefs.h"
#include "engine/Random.h"
#include "engine/Time.h"
#include "stage/IPlayerHost.h"
#include "stage/MineObject.h"
#include "stage/OutdoorWorld.h"
#include "stage/PlayerColGroup.h"
#include "stage/StageItem.h"
#include "stage/StageMgr.h"

namespace {

void SetObjectActive(eng::GameObject* o, bool on) {
  if (o) o->SetActive(on);
}

void PlaySound(int sound) {
  if (SoundManager::Manager) SoundManager::Manager->SoundPlay(sound);
}

int NowStageIndex() { return UserInfo::Manager ? UserInfo::Manager->NowStage : 0; }

}  // namespace

// ---- preparation and speeds ----

void Player::Init() {
  if (ColGroup) ColGroup->Init(this);
  for (MineObject* m : MineList)
    if (m) m->Hide();

  LineLength = 0;
  for (eng::LineRenderer* l : LineList)
    if (l) l->gameObject().SetActive(false);
  Line = LineList.empty() ? nullptr : LineList[0];
  if (Line) Line->gameObject().SetActive(true);

  Avata = MineList.empty() ? nullptr : MineList[static_cast<size_t>(CheckedAvatarId())];
  if (Avata) Avata->Show();

  // Avata must be chosen by now, because both speeds are its factor times the default.
  SetLineSpeed(false);
  SetAngleSpeed(false);

  SetObjectActive(EnemyHitEffect, false);
  SetObjectActive(EnemyHitEffect2, false);
  for (eng::GameObject* e : ItemHitEffectList) SetObjectActive(e, false);
  SetObjectActive(SpeedEffect, false);
  SetObjectActive(PowerEffect, false);
  SetObjectActive(BombEffect, false);
}

// With an empty avatar list even 0 is out of range, yet 0 is still returned, so callers test the
// list before indexing with it.
int Player::CheckedAvatarId() {
  UserInfo* user = UserInfo::Manager;
  int id = user ? user->MineObjectID : 0;
  if (id < 0 || static_cast<size_t>(id) >= MineList.size()) {
    id = 0;
    if (user) {
      user->MineObjectID = 0;
      user->Save();
    }
  }
  return id;
}

float Player::AvatarLineFactor() const { return Avata ? Avata->LineSpeed : 1.0f; }
float Player::AvatarAngleFactor() const { return Avata ? Avata->AngleSpeed : 1.0f; }

void Player::SetLineSpeed(bool bUpgrade) {
  m_bLineSpeedGrade = bUpgrade;
  // Starts from the default each time, so repeated calls do not compound: at avatar factor 1 the
  // speed is 27, or 81 with the upgrade, however often it is set.
  LineSpeed = AvatarLineFactor() * DefLineSpeed;
  if (bUpgrade) LineSpeed *= 3.0f;
  // The old look goes off before the new one is picked; with a single look in the list both are
  // the same object, which must end up on.
  if (Line) Line->gameObject().SetActive(false);
  const size_t look = bUpgrade ? 1 : 0;
  Line = look < LineList.size() ? LineList[look] : (LineList.empty() ? nullptr : LineList[0]);
  if (Line) Line->gameObject().SetActive(true);
}

void Player::SetAngleSpeed(bool bUpgrade) {
  m_bAngleSpeedGrade = bUpgrade;
  AngleSpeed = AvatarAngleFactor() * DefAngleSpeed;
  if (bUpgrade) AngleSpeed *= 2.0f;
  // Turning the upgrade off also hides its effect, but turning it on does not show it;
  // UseItemPower does that.
  if (bUpgrade) {
    if (ColGroup) ColGroup->SetPower(true);
  } else {
    SetObjectActive(PowerEffect, false);
    if (ColGroup) ColGroup->SetPower(false);
  }
}

// ---- play status ----

void Player::GameStart() {
  BtnPressed = false;
  BtnInit = false;
  m_Status = eStatus::play;
  FailContact = nullptr;
  if (Avata) Avata->Reset();
  lineInit();
  SetObjectActive(EnemyHitEffect, false);
  PropagateColor();
  if (!bReplay) GameReports().LevelStart(NowStageIndex());
}

// After a failure StageFailed has already dropped the press and emptied the line. Clearing BtnInit
// lets the next press count without a release first.
void Player::GameContinue() {
  m_Status = eStatus::play;
  BtnInit = false;
  FailContact = nullptr;
}

void Player::StageFailed() {
  BtnPressed = false;
  BtnInit = true;
  m_Status = eStatus::fail;
  if (Avata) Avata->Reset();
  lineInit();
  if (!bReplay) GameReports().LevelFail(NowStageIndex());
}

void Player::StageClear() {
  BtnPressed = false;
  BtnInit = true;
  m_Status = eStatus::clear;
  if (Avata) Avata->Reset();
  lineInit();
  if (!bReplay) GameReports().LevelComplete(NowStageIndex());
}

void Player::NextRoll() {
  BtnPressed = false;
  BtnInit = true;
  if (Avata) Avata->Reset();
  lineInit();
}

// With the length at 0, Update's retract branch no longer runs for this line and cannot give the
// avatar its own colour back, so each caller resets the avatar itself.
void Player::lineInit() {
  LineLongFinished = false;
  LineLength = 0;
  if (ColGroup) ColGroup->Hide();
  if (SoundManager::Manager) SoundManager::Manager->VantrelStop();
}

void Player::PropagateColor() {
  Rollcolor = StageManager ? StageManager->GetNowColor() : eng::Color::White();
  for (eng::ParticleSystem* ps : EnemyHitEffectPSList)
    if (ps) ps->startColor = Rollcolor;
  if (Avata) Avata->SetTargetColor(Rollcolor);
  if (ColGroup) ColGroup->SetTargetColor(Rollcolor);
}

// ---- button ----

void Player::ButtonPress(bool isPressed) {
  // While BtnInit is set, presses are dropped. The first release clears it and carries on below,
  // so the press after that one counts.
  if (BtnInit) {
    if (isPressed) return;
    BtnInit = false;
  }
  BtnPressed = isPressed;
  if (Avata) Avata->Press(isPressed);
}

void Player::ButtonRelease() { BtnInit = false; }

void Player::LetGoWhileHalted() {
  if (!BtnPressed) return;
  ButtonPress(false);
  // Has to follow ButtonPress(false), which clears BtnInit.
  BtnInit = true;
}

// ---- per frame ----

void Player::Update() {
  if (m_Status != eStatus::play) return;
  if (ProgramDefine::bGamePause) LetGoWhileHalted();
  const float dt = eng::Time::deltaTime;
  const float full = ProgramDefine::LineLengthMax;

  if (BtnPressed) {
    if (!LineLongFinished) {
      // At speed 27 and frames of 0.1 s the line runs 2.7, 5.4, 8.1, then 10.8, which is cut to a
      // full length of 9. The return leaves filling and pulling to later frames.
      LineLength += dt * LineSpeed;
      if (LineLength >= full) {
        LineLength = full;
        LineLongFinished = true;
        if (SoundManager::Manager) SoundManager::Manager->VantrelStart();
      }
      if (ColGroup) ColGroup->SpoidGrow(LineLength);
      return;
    }
    if (Avata) Avata->RollHit(true);
    // Without a straw there is nothing to wait for.
    if (ColGroup && !ColGroup->SpoidAction()) return;
    // At the default 180 degrees per second a whole ring of 360 takes 2 seconds, or 1 with the
    // power-up.
    if (!StageManager || !StageManager->PullRoll(dt * AngleSpeed)) return;
    if (StageManager->IsClear()) {
      // The status is already clear and the line empty when the subscribers run, so contacts they
      // cause are ignored by HitCol.
      StageClear();
      NotifyStageClear.Raise();
      return;
    }
    // The colour comes last because it is asked of the stage manager, which must have moved on to
    // the next ring. BtnInit is now set, so a finger still down has to lift before the next line
    // grows.
    NextRoll();
    StageManager->NextRoll();
    PropagateColor();
    return;
  }

  // The line retracts at LineSpeed too, and a press before it reaches 0 grows it on from the
  // length left.
  if (!(LineLength > 0)) return;
  LineLength -= dt * LineSpeed;
  if (LineLength <= 0) {
    LineLength = 0;
    if (ColGroup) ColGroup->Hide();
  } else if (ColGroup) {
    ColGroup->SpoidShrink(LineLength);
  }
  // Runs once per full line, on the first retracting frame.
  if (LineLongFinished) {
    LineLongFinished = false;
    if (Avata) Avata->RollHit(false);
    if (SoundManager::Manager) SoundManager::Manager->VantrelStop();
  }
}

// ---- contacts ----

bool Player::HitCol(eng::Collider& other) {
  // Once a contact has failed the stage, further contacts end here, so one touch by several
  // segments cannot fail it twice.
  if (m_Status != eStatus::play) return true;

  eng::GameObject* failEffect = EnemyHitEffect;
  if (other.gameObject().tag == "item") {
    StageItem* item = other.gameObject().GetComponent<StageItem>();
    // A tagged object without its pickup component is a scene slip, not an enemy.
    if (!item) return true;
    switch (item->Hit()) {
      case StageItem::stageItemType::item: {
        PlaySound(static_cast<int>(eSound::item_buy));
        ShowItemEffect();
        if (bReplay) {
          // The draws the run made, nothing unlocked or given: a decoration's pick (as
          // OutdoorWorld::OpenObject draws it), else the item's kind.
          if (OutDoor) {
            eng::Random::Range(0, OutdoorWorld::ObjCount);
            // With 2 decorations left, two pickups draw once and stop here; the third also draws
            // the item kind, as a live run does when OpenObject returns false.
            if (ReplayLockedDecorations > 0) {
              --ReplayLockedDecorations;
              return true;
            }
          }
          eng::Random::Range(0, static_cast<int>(eItem::Max));
          return true;
        }
        const int stage = NowStageIndex();
        char key[32];
        // The longest int takes 11 characters, making 20 with the fixed text, so the key always
        // fits and n is its true length.
        const int n = std::snprintf(key, sizeof key, "hit_%d_item", stage);
        {
          // The stage's mark lands with what the pickup gives, in one transaction.
          eng::PrefBatch batch;
          eng::Prefs::SetInt(std::string_view(key, static_cast<size_t>(n)), 1);
          // An unlocked decoration replaces the item, so no item is drawn and the HUD needs no
          // refresh.
          if (OutDoor && OutDoor->OpenObject()) return true;
          const int kind = eng::Random::Range(0, static_cast<int>(eItem::Max));
          if (UserInfo::Manager) UserInfo::Manager->AddItem(kind, 1);
        }
        if (Host) Host->UpdateUserItem();
        return true;
      }
      case StageItem::stageItemType::coin:
        PlaySound(static_cast<int>(eSound::cash_buy));
        ShowItemEffect();
        if (bReplay) return true;
        if (UserInfo::Manager) UserInfo::Manager->AddCoin(1);
        if (Host) Host->UpdateUserCoinGem();
        return true;
      case StageItem::stageItemType::gem:
        PlaySound(static_cast<int>(eSound::gem_get));
        ShowItemEffect();
        if (bReplay) return true;
        if (UserInfo::Manager) UserInfo::Manager->AddGem(1);
        if (Host) Host->UpdateUserCoinGem();
        return true;
      default:
        failEffect = EnemyHitEffect2;
        break;
    }
  }

  SetObjectActive(failEffect, true);
  // Set before the raise so that subscribers can read what was touched; StageFailed leaves it
  // alone.
  FailContact = &other.gameObject();
  StageFailed();
  if (StageManager) StageManager->StageFailed();
  NotifyEnemyHit.Raise();
  return false;
}

// Uses the first effect that is off; when all are still on, the pickup shows none.
void Player::ShowItemEffect() {
  for (eng::GameObject* e : ItemHitEffectList) {
    if (e && !e->activeSelf()) {
      e->SetActive(true);
      return;
    }
  }
}

// ---- items ----

bool Player::UseItemCount(int kind) {
  // A replay's use is the run's: it had one, and spends none of the profile's.
  if (bReplay) return kind >= 0 && kind < UserInfo::ItemMax;
  UserInfo* user = UserInfo::Manager;
  if (!user || kind < 0 || kind >= UserInfo::ItemMax) return false;
  return user->SpendItem(kind, SaveMode::Now);
}

bool Player::UseItem(eItem _item) {
  switch (_item) {
    case eItem::SpeedUp:
      return UseItemSpeed();
    case eItem::PowerUp:
      return UseItemPower();
    case eItem::StopTime:
      // Only spends the item; acting on the stopped time is left to the caller.
      return UseItemCount(static_cast<int>(eItem::StopTime));
    case eItem::Bomb:
      if (!UseItemCount(static_cast<int>(eItem::Bomb))) return false;
      SetObjectActive(BombEffect, true);
      return true;
    default:
      return false;
  }
}

bool Player::UseItemSpeed() {
  if (!UseItemCount(static_cast<int>(eItem::SpeedUp))) return false;
  SetLineSpeed(true);
  SetObjectActive(SpeedEffect, true);
  return true;
}

bool Player::UseItemPower() {
  if (!UseItemCount(static_cast<int>(eItem::PowerUp))) return false;
  SetAngleSpeed(true);
  SetObjectActive(PowerEffect, true);
  return true;
}

// ---- avatar ----

void Player::AvataChange() {
  UseAvatar(CheckedAvatarId());
  if (UserInfo::Manager) UserInfo::Manager->AvataChange();
}

// Gives the avatar on show, which can differ from the profile's after UseAvatar; 0 when none
// matches.
int Player::AvatarId() const {
  for (size_t i = 0; i < MineList.size(); ++i)
    if (MineList[i] == Avata) return static_cast<int>(i);
  return 0;
}

void Player::UseAvatar(int id) {
  // Falls back to avatar 0 without saving, unlike CheckedAvatarId.
  if (id < 0 || static_cast<size_t>(id) >= MineList.size()) id = 0;
  if (Avata) Avata->Hide();
  Avata = MineList.empty() ? nullptr : MineList[static_cast<size_t>(id)];
  if (Avata) Avata->Show();
  // Recomputed with the new avatar's factors while upgrades stay: a factor of 1.2 under speed-up
  // gives 1.2 * 27 * 3 = 97.2.
  SetLineSpeed(m_bLineSpeedGrade);
  SetAngleSpeed(m_bAngleSpeedGrade);
  if (m_Status == eStatus::play && Avata)
    Avata->SetTargetColor(StageManager ? StageManager->GetNowColor() : eng::Color::White());
}
