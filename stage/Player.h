#pragma once
// The player line: turns the one button into a straw that grows from the avatar to the current
// ring, draws the ring in while the button stays held and retracts when it is let go. It keeps the
// play status of the stage, the speeds the items and the avatar change, handles every contact the
// straw reports, and raises "enemy hit" and "stage clear" for the main scene controller.
#include <vector>

#include "core/IAvatarChange.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "stage/Notification.h"
#include "stage/StageInfo.h"

namespace eng {
class Collider;
class LineRenderer;
class ParticleSystem;
}  // namespace eng

class IPlayerHost;
class MineObject;
class OutdoorWorld;
class PlayerColGroup;
class StageMgr;

class Player : public eng::Component, public IAvatarChange {
 public:
  enum class eStatus : int { init = 0, play = 1, clear = 2, fail = 3 };

  static constexpr float DefLineSpeed = 27.0f;   // line-length units per second
  static constexpr float DefAngleSpeed = 180.0f; // degrees of ring arc per second

  float AngleSpeed = DefAngleSpeed;
  float LineSpeed = DefLineSpeed;
  std::vector<eng::LineRenderer*> LineList;  // 0: plain line, 1: line while speed-up is in force
  eng::LineRenderer* Line = nullptr;         // the active entry of LineList
  StageMgr* StageManager = nullptr;
  OutdoorWorld* OutDoor = nullptr;
  PlayerColGroup* ColGroup = nullptr;
  eng::GameObject* EnemyHitEffect = nullptr;   // straw touched an enemy arc
  eng::GameObject* EnemyHitEffect2 = nullptr;  // straw touched an enemy pickup
  std::vector<eng::GameObject*> ItemHitEffectList;
  std::vector<eng::ParticleSystem*> EnemyHitEffectPSList;  // start colour follows the current ring
  eng::GameObject* SpeedEffect = nullptr;
  eng::GameObject* PowerEffect = nullptr;
  eng::GameObject* BombEffect = nullptr;
  std::vector<MineObject*> MineList;  // by avatar id
  MineObject* Avata = nullptr;        // the avatar in use

  // Raised when the stage fails by an enemy contact / when the last ring has been drawn in.
  static inline Notification NotifyEnemyHit;
  static inline Notification NotifyStageClear;
  // The main scene controller; may be absent (then the HUD simply is not refreshed).
  static inline IPlayerHost* Host = nullptr;

  float LineLength = 0;
  bool LineLongFinished = false;
  bool BtnPressed = false;
  bool BtnInit = false;  // a press is ignored until the button has been released once
  // What the straw touched when the stage last failed by a contact (an arc or an enemy pickup);
  // none after a start or a continue, and a time-out leaves it so.
  const eng::GameObject* FailContact = nullptr;

  // A kept run playing back: pickups and items change nothing in the profile or the save and no
  // level events are sent, while the play stream is drawn from exactly as the run drew from it; the
  // decorations a pickup could still unlock are the run's (counted down as it unlocks them).
  bool bReplay = false;
  int ReplayLockedDecorations = 0;

  void Init();
  void GameStart();
  void GameContinue();
  void StageFailed();
  void StageClear();
  void NextRoll();
  void lineInit();
  void ButtonPress(bool isPressed);
  void ButtonRelease();
  // While a panel halts play (ProgramDefine::bGamePause: the pause panel, the exit question) the
  // press is let go as a lifted finger would be, so nothing is drawn in under the panel; a press
  // still held when play goes on counts only after it has been let go.
  void LetGoWhileHalted();
  // False when the contact failed the stage.
  bool HitCol(eng::Collider& other);
  void ShowItemEffect();
  bool UseItem(eItem _item);
  bool UseItemSpeed();
  bool UseItemPower();
  void SetLineSpeed(bool bUpgrade);
  void SetAngleSpeed(bool bUpgrade);
  void AvataChange() override;
  // The avatar `id` in the centre with its speeds (items in force stay), the profile untouched.
  void UseAvatar(int id);
  int AvatarId() const;

  eStatus Status() const { return m_Status; }
  bool LineSpeedGrade() const { return m_bLineSpeedGrade; }
  bool AngleSpeedGrade() const { return m_bAngleSpeedGrade; }
  eng::Color RollColor() const { return Rollcolor; }

 protected:
  void Update() override;

 private:
  void PropagateColor();
  bool UseItemCount(int kind);
  // The profile's avatar id, repaired to 0 (and saved) when it is outside the avatar list.
  int CheckedAvatarId();
  float AvatarLineFactor() const;
  float AvatarAngleFactor() const;

  bool m_bLineSpeedGrade = false;
  bool m_bAngleSpeedGrade = false;
  eStatus m_Status = eStatus::init;
  eng::Color Rollcolor{0, 0, 0, 0};
};
