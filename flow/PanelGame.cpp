/*
 * Runs the display over a stage in play: the count-down, the item buttons with their counts, the
 * timed item effects, the stage badge and the jackpot's start. Show fills everything from the
 * profile and the stage, CountStart sets the clock going, and Update takes each unpaused frame's
 * step off whatever is running. An item use passes through KeyPlayer, which may refuse it, then
 * refreshes the count, starts the effect and is reported by Used. ItemCnt is the panel's copy of
 * the profile's counts, compared with it to tell when a count has changed. While the tape plays,
 * it decides renewals, and uses are not reported.
 */
#include "flow/PanelGame.h"

#include "flow/StageTape.h"

#include <fmt/format.h>

#include <string>
#include <string_view>

#include "core/GPGSIds.h"
#include "core/GameReports.h"
#include "core/ProgramDefine.h"
#include "core/SoundManager.h"
#include "core/UserInfo.h"
#include "engine/Time.h"
#include "kit/Button.h"
#include "kit/Label.h"
#include "kit/ProgressBar.h"
#include "kit/Sprite.h"
#include "kit/Tween.h"
#include "stage/Player.h"
#include "stage/StageInfo.h"
#include "stage/StageMgr.h"
#include "ui/PanelJackpot.h"
#include "ui/RandomGiftBox.h"
#include "ui/UiHelpers.h"

namespace {

// These values index the per-item arrays. The handler list in Awake and the achievement table are
// written in the order speed, power, stop, bomb and must keep matching them.
constexpr int kSpeed = static_cast<int>(eItem::SpeedUp);
constexpr int kPower = static_cast<int>(eItem::PowerUp);
constexpr int kStop = static_cast<int>(eItem::StopTime);
constexpr int kBomb = static_cast<int>(eItem::Bomb);

void Restart(kit::Tweener* t) {
  t->ResetToBeginning();
  t->PlayForward();
}

// Writes a number into a label through a kept buffer (no string is built).
void SetNumber(kit::Label* label, int value) {
  char buf[16];
  // r.size is the length the full text needs, not what was written, so the buffer must hold the
  // longest number: -2147483648 takes 11 of the 16 characters.
  const auto r = fmt::format_to_n(buf, sizeof buf, "{}", value);
  label->SetText(std::string_view(buf, r.size));
}

// One use of an item counts one step towards each of its four achievements, in this order.
struct ItemAchievement {
  const std::string* id;
  int steps;
};
using ItemAchievements = std::array<ItemAchievement, 4>;

const ItemAchievements& AchievementsOf(int kind) {
  // Holds pointers to the id strings, so an id is read at the time of use and not when the table
  // is built.
  static const std::array<ItemAchievements, PanelGame::ItemKinds> table{{
      {{{&GPGSIds::achievement_users_of_speedup_items, 10},
        {&GPGSIds::achievement_master_using_speedup_items, 20},
        {&GPGSIds::achievement_a_lord_of_using_speedup_items, 50},
        {&GPGSIds::achievement_an_eternal_companion_of_speedup_items, 150}}},
      {{{&GPGSIds::achievement_users_of_powerup_items, 10},
        {&GPGSIds::achievement_a_master_of_using_powerup_items, 20},
        {&GPGSIds::achievement_a_lord_of_using_powerup_items, 50},
        {&GPGSIds::achievement_an_eternal_companion_of_powerup_items, 150}}},
      {{{&GPGSIds::achievement_users_of_stoptime_items, 10},
        {&GPGSIds::achievement_a_master_of_using_stoptime_items, 20},
        {&GPGSIds::achievement_a_lord_of_using_stoptime_items, 50},
        {&GPGSIds::achievement_an_eternal_companion_of_stoptime_items, 100}}},
      {{{&GPGSIds::achievement_users_of_bomb_items, 10},
        {&GPGSIds::achievement_a_master_of_using_bomb__items, 20},
        {&GPGSIds::achievement_a_lord_of_using_bomb__items, 50},
        {&GPGSIds::achievement_an_eternal_companion_of_bomb_items, 150}}},
  }};
  return table[static_cast<size_t>(kind)];
}

void CountItemUse(int kind) {
  for (const ItemAchievement& a : AchievementsOf(kind)) GameReports().IncrementAchievement(*a.id, a.steps);
}

}  // namespace

void PanelGame::Awake() {
  using Handler = void (PanelGame::*)();
  constexpr std::array<Handler, ItemKinds> handlers{&PanelGame::UseItemSpeed, &PanelGame::UseItemPower,
                                                    &PanelGame::UseItemTime, &PanelGame::UseItemBomb};
  for (int i = 0; i < ItemKinds; ++i) {
    eng::GameObject* o = objIconBtns[static_cast<size_t>(i)];
    const Handler h = handlers[static_cast<size_t>(i)];
    // The button's callback and the gift box's below hold a bare `this`, so the panel must outlive
    // any call of them.
    BindButton(o->GetComponent<kit::Button>(), [this, h] { (this->*h)(); });
  }
  // An item from the gift box shows on its button at once.
  GiftBox->onItemsChanged = [this] { UpdateItemInfo(); };
}

// Without a profile, or for a kind out of range, the count is 0, so callers treat the item as used
// up.
int PanelGame::ProfileCount(int kind) {
  if (!UserInfo::Manager || kind < 0 || kind >= UserInfo::ItemMax) return 0;
  return UserInfo::Manager->ItemArray[static_cast<size_t>(kind)];
}

void PanelGame::ShowCount(int kind) { SetNumber(lblItemCntArray[static_cast<size_t>(kind)], ItemCnt[static_cast<size_t>(kind)]); }

// Copying the count here means the next UpdateItemInfo finds no difference and plays no count
// animation for an item the player has just used.
void PanelGame::TakeProfileCount(int kind) {
  ItemCnt[static_cast<size_t>(kind)] = ProfileCount(kind);
  ShowCount(kind);
}

void PanelGame::SetButtonShown(int kind, bool shown) { objIconBtns[static_cast<size_t>(kind)]->SetActive(shown); }

void PanelGame::SetViewShown(int kind, bool shown) { ViewTimeLimitList[static_cast<size_t>(kind)]->SetActive(shown); }

void PanelGame::SetProgress(int kind, float share) { ProgressBarArray[static_cast<size_t>(kind)]->SetValue(share); }

void PanelGame::ShowTime() {
  // The label is rewritten only when the shown minute or second changes, not every frame.
  if (minTime == m_ShownMin && scCount == m_ShownSec) return;
  m_ShownMin = minTime;
  m_ShownSec = scCount;
  char buf[16];
  const auto r = fmt::format_to_n(buf, sizeof buf, "{:02}:{:02}", minTime, scCount);
  lblTimeLimit->SetText(std::string_view(buf, r.size));
}

void PanelGame::Show() {
  // Counts as the profile has them; equal counts play no count animation.
  for (int i = 0; i < ItemKinds; ++i) ItemCnt[static_cast<size_t>(i)] = ProfileCount(i);
  UpdateItemInfo();

  // The time display, unless a count-down is running.
  if (!bStartTime) {
    // Reached only with the clock stopped: a Show during a count-down leaves the time, the colour
    // and the warning as they are.
    TimeCount = StageManager->nowPlayTime();
    if (StageManager->IsTimeMode()) {
      objTime->SetActive(true);
      Restart(twScTime);
      twScLimit->Sample(0);  // a pulse cut off last time leaves no odd scale behind
      twScLimit->SetEnabled(false);
      lblTimeLimit->color = eng::Color::White();
      m_bWarning = false;
      delta = static_cast<float>(TimeCount);
      // 90 seconds give minute 1 and second 30, shown as 01:30.
      minTime = TimeCount / 60;
      scCount = TimeCount % 60;
      // No real time equals -1, so ShowTime writes the label even if the last play ended on the
      // same figures.
      m_ShownMin = m_ShownSec = -1;
      ShowTime();
    } else {
      objTime->SetActive(false);
    }
    bStartTime = false;
  }

  // The stage number, from 001.
  {
    char buf[16];
    const int stage = UserInfo::Manager ? UserInfo::Manager->NowStage : 0;
    // NowStage counts from 0, so 41 is shown as 042; without a profile the badge says 001.
    const auto r = fmt::format_to_n(buf, sizeof buf, "{:03}", stage + 1);
    lblLevelNum->SetText(std::string_view(buf, r.size));
  }

  // The badge at full size and fully opaque, its fade waiting.
  spLevel->transform().localScale = {1, 1, 1};
  spLevel->alpha = 1;
  // SetTweenAlpha starts the fade later.
  twApLevel->SetEnabled(false);

  // The HUD, then the badge.
  gameObject().SetActive(true);
  spLevel->gameObject().SetActive(true);

  // A gift box may come during this play.
  GiftBox->RandomStart();

  // The badge's entry.
  Restart(twScLevel);

  // The jackpot is due one second into play when all seven letters are held.
  fJackPotUpdateTime = 1;
  bJackPotCheck = UserInfo::Manager && (UserInfo::Manager->JackpotFlag & AllJackpotLetters) == AllJackpotLetters;
}

void PanelGame::Hide() {
  // Stopping the clock lets the next Show set the time afresh. Items in force are not ended here:
  // their flags and remaining times stay as they are.
  bStartTime = false;
  spLevel->gameObject().SetActive(false);
  gameObject().SetActive(false);
}

void PanelGame::UpdateItemInfo() {
  for (int i = 0; i < ItemKinds; ++i) {
    const size_t k = static_cast<size_t>(i);
    const int held = ProfileCount(i);
    if (held != ItemCnt[k]) {
      ItemCnt[k] = held;
      kit::Tweener* tw = ItemTweener[k];
      // A count animation already running is left to finish instead of jumping back to its start.
      if (!tw->isActiveAndEnabled()) Restart(tw);
    }
    ShowCount(i);
  }
  // An item in force keeps its button even when the last one has been spent, until the effect
  // ends. The bomb has no lasting effect, so only its count matters.
  SetButtonShown(kSpeed, bUseSpeedItem || ItemCnt[kSpeed] > 0);
  SetButtonShown(kPower, bUsePowerItem || ItemCnt[kPower] > 0);
  SetButtonShown(kStop, bUseStopItem || ItemCnt[kStop] > 0);
  SetButtonShown(kBomb, ItemCnt[kBomb] > 0);
}

// Update then counts `delta` down, which Show sets only in time mode.
void PanelGame::CountStart() { bStartTime = true; }

void PanelGame::SetTweenAlpha() { Restart(twApLevel); }

void PanelGame::UpdateTimeLimit() {
  if (delta <= 0) {
    // Cleared before the calls below, so a Show made from one of them already finds the clock
    // stopped and sets a new time.
    bStartTime = false;
    KeyPlayer->StageFailed();
    NotifyTimeOver.Raise();
    return;
  }
  // Fractions are dropped: 89.98 seconds left give second 29 and show 01:29. The minute needs
  // working out only when the second changes, as from 60.0 (01:00) to 59.9 (00:59).
  const int s = static_cast<int>(delta) % 60;
  if (s != scCount) {
    minTime = static_cast<int>(delta / 60);
    scCount = s;
  }
}

// `inForce` and `left` are the caller's own fields, changed in place. Only speed and power may
// come here, because the ending treats every kind other than speed as power.
void PanelGame::RunRenewableItem(int kind, bool& inForce, float& left, float duration, float dt) {
  left -= dt;
  if (left <= 0) {
    const bool replay = Tape && Tape->Playing();
    // In a replay the tape alone decides whether the item renews, whatever the option and the
    // profile say now; in live play both the option and a held item are needed.
    if (replay ? Tape->RenewsNow(kind) : ProgramDefine::OptionAutoUse && ProfileCount(kind) > 0) {
      // The next one is taken at once; the line keeps its grade, no sound, no effect.
      left = duration;
      if (!replay) {
        // Manager cannot be null here: ProfileCount gives 0 without a profile, and live play gets
        // this far only with a count above 0.
        UserInfo::Manager->AddItem(kind, -1);
        TakeProfileCount(kind);
        // True marks a renewal; Used notes a use by the player with false.
        if (Tape) Tape->NoteItem(kind, true);
      }
    } else {
      left = 0;
      inForce = false;
      if (kind == kSpeed)
        KeyPlayer->SetLineSpeed(false);
      else
        KeyPlayer->SetAngleSpeed(false);
      SetViewShown(kind, false);
      ItemCnt[static_cast<size_t>(kind)] = ProfileCount(kind);
      if (ItemCnt[static_cast<size_t>(kind)] <= 0) SetButtonShown(kind, false);
    }
  }
  // Runs after the renewal or the ending, so the bar shows 1 for a fresh item and 0 for a finished
  // one; 2.5 seconds left of 10 would show 0.25.
  SetProgress(kind, left / duration);
}

void PanelGame::Update() {
  if (ProgramDefine::bGamePause) return;
  const float dt = eng::Time::deltaTime;

  // Jackpot: one second of unpaused play after a start with all seven letters, the game pauses
  // and the jackpot opens (it lifts the pause when it closes).
  if (bJackPotCheck) {
    fJackPotUpdateTime -= dt;
    if (fJackPotUpdateTime <= 0) {
      bJackPotCheck = false;
      // The rest of this frame still runs; the check at the top stops the panel from the next
      // Update on.
      ProgramDefine::bGamePause = true;
      JackpotPanel->Show();
    }
  }

  if (bStartTime) {
    delta -= dt;
    if (delta < 0) bStartTime = false;
    // Called even when the line above has just cleared the flag, since this is where the stage is
    // failed and the end announced.
    UpdateTimeLimit();
    // Begins when the display reaches 00:20, that is once less than 21 seconds remain. The flag
    // keeps it to one start per count-down; Show clears it.
    if (minTime == 0 && scCount <= 20 && !m_bWarning) {
      m_bWarning = true;
      twScLimit->SetEnabled(true);
      lblTimeLimit->color = eng::Color(WarnR, WarnG, WarnB, 1);
    }
    ShowTime();
  }

  if (bUseSpeedItem) RunRenewableItem(kSpeed, bUseSpeedItem, SpeedItemTime, ProgramDefine::DefUseSpeedItemTime, dt);
  if (bUsePowerItem) RunRenewableItem(kPower, bUsePowerItem, PowerItemTime, ProgramDefine::DefUsePowerItemTime, dt);

  if (bUseStopItem) {
    StopItemTime -= dt;
    if (StopItemTime <= 0) {
      // Never renewed by itself.
      StopItemTime = 0;
      bUseStopItem = false;
      // Pairs with the UseItemTime(true) made when the item was used.
      StageManager->UseItemTime(false);
      SetViewShown(kStop, false);
      if (ItemCnt[kStop] <= 0) SetButtonShown(kStop, false);
    }
    SetProgress(kStop, StopItemTime / ProgramDefine::DefUseStopItemTime);
  }
}

void PanelGame::UseItemSpeed() {
  // The in-force test comes first, so a second press during the effect never reaches KeyPlayer and
  // spends nothing. A refusal by UseItem leaves the panel unchanged. Power and stop follow the
  // same pattern.
  if (bUseSpeedItem || !KeyPlayer->UseItem(eItem::SpeedUp)) return;
  PlayUiSound(eSound::use_item_1);
  TakeProfileCount(kSpeed);
  SpeedItemTime = ProgramDefine::DefUseSpeedItemTime;
  SetProgress(kSpeed, 1);
  bUseSpeedItem = true;
  SetViewShown(kSpeed, true);
  Used(kSpeed);
}

void PanelGame::Used(int kind) {
  // A replay's use is the run's: told to no one.
  if (Tape && Tape->Playing()) return;
  CountItemUse(kind);
  if (Tape) Tape->NoteItem(kind, false);
}

// Takes the same path as a button press, with the same refusals; an unknown kind does nothing.
void PanelGame::UseItemOf(int kind) {
  switch (kind) {
    case kSpeed: UseItemSpeed(); break;
    case kPower: UseItemPower(); break;
    case kStop: UseItemTime(); break;
    case kBomb: UseItemBomb(); break;
    default: break;
  }
}

void PanelGame::UseItemPower() {
  if (bUsePowerItem || !KeyPlayer->UseItem(eItem::PowerUp)) return;
  PlayUiSound(eSound::use_item_2);
  TakeProfileCount(kPower);
  PowerItemTime = ProgramDefine::DefUsePowerItemTime;
  SetProgress(kPower, 1);
  bUsePowerItem = true;
  SetViewShown(kPower, true);
  Used(kPower);
}

void PanelGame::UseItemTime() {
  if (bUseStopItem || !KeyPlayer->UseItem(eItem::StopTime)) return;
  PlayUiSound(eSound::use_item_3);
  TakeProfileCount(kStop);
  // Told to the stage only after UseItem has agreed; Update takes it back when StopItemTime runs
  // out.
  StageManager->UseItemTime(true);
  StopItemTime = ProgramDefine::DefUseStopItemTime;
  SetProgress(kStop, 1);
  bUseStopItem = true;
  SetViewShown(kStop, true);
  Used(kStop);
}

void PanelGame::UseItemBomb() {
  // There is no in-force test, as a bomb acts at once: another may follow immediately while
  // KeyPlayer allows it.
  if (!KeyPlayer->UseItem(eItem::Bomb)) return;
  PlayUiSound(eSound::use_bomb);
  TakeProfileCount(kBomb);
  // With no effect to wait for, the button goes as soon as the last bomb is spent.
  if (ItemCnt[kBomb] <= 0) SetButtonShown(kBomb, false);
  StageManager->UseBomb();
  Used(kBomb);
}
