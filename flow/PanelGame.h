#pragma once
// The heads-up display while a stage is played: the stage number, the count-down of a timed
// stage, the four item buttons with their counts, and the rules that run on time: the count-down
// with its time-over notification, the three timed items (speed-up 22 s, power-up 15 s,
// stop-time 7 s) with their progress bars and automatic renewal, and the one-second delay of the
// jackpot check. Everything on time stands still while ProgramDefine::bGamePause is set. The play
// button is not the HUD's: the stage session shows it whenever play begins.
//
// The scene starts the count-down (CountStart) when the time display's entry tween twScTime has
// finished, and the badge's fade (SetTweenAlpha) when twScLevel has finished; a stage without a
// time limit must never start it.
#include <array>
#include <vector>

#include "core/SceneWiring.h"
#include "engine/Object.h"
#include "stage/Notification.h"

namespace kit {
class Label;
class ProgressBar;
class Sprite;
class Tweener;
class TweenAlpha;
class TweenScale;
}  // namespace kit
class PanelJackpot;
class Player;
class RandomGiftBox;
class StageMgr;
class StageTape;

class PanelGame : public eng::Component {
 public:
  static constexpr int ItemKinds = 4;
  static constexpr int TimedItems = 3;
  static constexpr int AllJackpotLetters = 127;  // J A C K P O T, one bit each

  StageMgr* StageManager = nullptr;
  Player* KeyPlayer = nullptr;
  PanelJackpot* JackpotPanel = nullptr;  // shown when the last letter of J A C K P O T is held
  RandomGiftBox* GiftBox = nullptr;  // on the HUD; RandomStart at every showing
  // The tape of runs (set by the stage session): told of every item used and renewed; while it
  // plays a run back, the run's renewals decide, and nothing is spent or reported.
  StageTape* Tape = nullptr;
  // Raised when the count-down of a timed stage runs out.
  static inline Notification NotifyTimeOver;
  eng::GameObject* objTime = nullptr;  // the time display, on only in timed stages
  kit::Sprite* spLevel = nullptr;      // the stage-number badge
  kit::Label* lblTimeLimit = nullptr;  // "mm:ss"
  kit::Label* lblLevelNum = nullptr;   // "001"
  kit::TweenScale* twScTime = nullptr;   // entry of the time display
  kit::TweenScale* twScLimit = nullptr;  // pulse of the time label in the last 20 s
  kit::TweenScale* twScLevel = nullptr;  // entry of the badge
  kit::TweenAlpha* twApLevel = nullptr;  // fade-out of the badge
  std::array<kit::Tweener*, ItemKinds> ItemTweener{};  // played when that kind's count changes
  std::array<kit::Label*, ItemKinds> lblItemCntArray{};
  std::vector<eng::GameObject*> ViewTimeLimitList;  // per timed item, shown while it is in force
  std::array<kit::ProgressBar*, TimedItems> ProgressBarArray{};
  // Per item kind, its button's object; a kit::Button on it is bound to the item's operation.
  std::array<eng::GameObject*, ItemKinds> objIconBtns{};

  // The references the scene's builder sets.
  template <class F>
  void ForEachRef(F&& f) const {
    f("StageManager", StageManager, RefNeed::Required);
    f("KeyPlayer", KeyPlayer, RefNeed::Required);
    f("JackpotPanel", JackpotPanel, RefNeed::Required);
    f("GiftBox", GiftBox, RefNeed::Required);
    f("objTime", objTime, RefNeed::Required);
    f("spLevel", spLevel, RefNeed::Required);
    f("lblTimeLimit", lblTimeLimit, RefNeed::Required);
    f("lblLevelNum", lblLevelNum, RefNeed::Required);
    f("twScTime", twScTime, RefNeed::Required);
    f("twScLimit", twScLimit, RefNeed::Required);
    f("twScLevel", twScLevel, RefNeed::Required);
    f("twApLevel", twApLevel, RefNeed::Required);
    for (int i = 0; i < ItemKinds; ++i) {
      const auto k = static_cast<size_t>(i);
      f("ItemTweener", ItemTweener[k], RefNeed::Required, i);
      f("lblItemCntArray", lblItemCntArray[k], RefNeed::Required, i);
      f("objIconBtns", objIconBtns[k], RefNeed::Required, i);
    }
    for (int i = 0; i < TimedItems; ++i) {
      const auto k = static_cast<size_t>(i);
      f("ViewTimeLimitList", k < ViewTimeLimitList.size() ? ViewTimeLimitList[k] : nullptr, RefNeed::Required, i);
      f("ProgressBarArray", ProgressBarArray[k], RefNeed::Required, i);
    }
  }

  int TimeCount = 0;  // the stage's time limit, seconds
  int minTime = 0;
  int scCount = 0;
  bool bStartTime = false;
  bool bUseSpeedItem = false;
  bool bUsePowerItem = false;
  bool bUseStopItem = false;
  float delta = 0;  // seconds left on the count-down
  float SpeedItemTime = 0;
  float PowerItemTime = 0;
  float StopItemTime = 0;
  std::array<int, ItemKinds> ItemCnt{};  // the counts as shown
  bool bJackPotCheck = false;
  float fJackPotUpdateTime = 0;

  void Show();
  void Hide();
  void UpdateItemInfo();
  void CountStart();
  void SetTweenAlpha();
  void UpdateTimeLimit();
  void UseItemSpeed();
  void UseItemPower();
  void UseItemTime();
  void UseItemBomb();
  // The item button of `kind` (0 speed-up .. 3 bomb).
  void UseItemOf(int kind);

  // The warning colour of the time label in the last 20 seconds.
  static constexpr float WarnR = 1, WarnG = 0, WarnB = 0.5215f;

 protected:
  void Awake() override;
  void Update() override;

 private:
  // One frame of the speed-up (kind 0) or the power-up (kind 1): runs down, renews or ends.
  void RunRenewableItem(int kind, bool& inForce, float& left, float duration, float dt);
  // Makes the item's count show what the profile holds.
  void TakeProfileCount(int kind);
  void ShowCount(int kind);
  void SetButtonShown(int kind, bool shown);
  void SetViewShown(int kind, bool shown);
  void SetProgress(int kind, float share);
  void ShowTime();
  static int ProfileCount(int kind);
  // An item of `kind` was used: its achievements, and the tape.
  void Used(int kind);

  int m_ShownMin = -1, m_ShownSec = -1;  // what lblTimeLimit shows now
  bool m_bWarning = false;               // the last-20-seconds look is on
};
