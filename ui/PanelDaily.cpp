#include "ui/PanelDaily.h"

#include <climits>
#include <string_view>

#include "core/BackKeyScript.h"
#include "core/HelpUtil.h"
#include "core/LangManager.h"
#include "core/UserInfo.h"
#include "engine/Prefs.h"
#include "kit/Button.h"
#include "kit/Label.h"
#include "kit/Tween.h"
#include "ui/PanelCommon.h"
#include "ui/UiHelpers.h"

namespace {

constexpr float kGlowSeconds = 1;
constexpr eng::Color kGlow{0, 1, 180.0f / 255.0f, 1};

template <class T>
T* At(const std::vector<T*>& list, int day) {
  // Day 1 is index 0; day 0, or day 6 in a list of five, gives null, which the callers skip.
  const int i = day - 1;
  return i >= 0 && i < static_cast<int>(list.size()) ? list[static_cast<size_t>(i)] : nullptr;
}

// The day's cell, where its reward is drawn: the cell that holds the day's check mark.
const eng::GameObject* CellOf(const eng::GameObject* check) { return check ? check->parent() : nullptr; }

}  // namespace

PanelDaily::Reward PanelDaily::RewardOf(int day) {
  switch (day) {
    case 1: return {5, 0};
    case 2: return {0, 1};
    case 3: return {10, 0};
    case 4: return {0, 2};
    case 5: return {10, 2};
    default: return {};
  }
}

int PanelDaily::DayOfYear(const eng::DateTime& date) {
  const eng::DateTime newYear{date.year, 1, 1};
  // 1 March of a leap year lies 31 + 29 = 60 days after 1 January, so it is day 61.
  return static_cast<int>(date.DaysSinceEpoch() - newYear.DaysSinceEpoch()) + 1;
}

void PanelDaily::Awake() {
  PanelInterface::Awake();
  for (eng::GameObject* o : m_RewardBtns) BindButton(o->GetComponent<kit::Button>(), [this] { OnBtnShowVideoReward(); });
  BindButton(BtnClose, [this] { OnBtnHide(); });
}

void PanelDaily::Show(bool bTweenPlay) {
  gameObject().SetActive(false);
  UserInfo* user = UserInfo::Manager;
  // The very first start sets the starting gems and counts no day; the mark and the gems land
  // together.
  if (!eng::Prefs::HasKey(FirstKey)) {
    {
      eng::PrefBatch batch;
      if (user) user->SetGems(StartGems, SaveMode::Now);
      eng::Prefs::SetInt(FirstKey, 1);
    }
    eng::Prefs::Save();
    return;
  }
  const int today = DayOfYear(eng::Clock::Now());
  if (today == eng::Prefs::GetInt(TodayKey, 0)) return;
  {
    // The day's two marks and its reward land in one transaction: a program killed in between
    // would otherwise have counted the day without paying it.
    eng::PrefBatch batch;
    eng::Prefs::SetInt(TodayKey, today);
    // A count that cannot be right (below 0) starts again, with one log line; one at the top
    // stays there.
    int counted = eng::Prefs::GetInt(DayCountKey, 0);
    if (counted < 0) {
      HelpUtil::LogRepaired("Daily reward", DayCountKey, counted, 0);
      counted = 0;
    }
    daycheck = counted == INT_MAX ? INT_MAX : counted + 1;
    eng::Prefs::SetInt(DayCountKey, daycheck);
    if (daycheck <= RewardDays) GiveReward(daycheck);
  }
  eng::Prefs::Save();
  if (daycheck > RewardDays) return;

  if (auto* back = BackKeyScript::GetManager()) back->SetBack(&gameObject(), false);
  // Flies from today's cell when the header shows itself next (this frame).
  RewardFlights::From(CellOf(At(m_checkOns, daycheck)));
  CaptionDays();
  for (int day = 1; day <= static_cast<int>(m_checkOns.size()); ++day) At(m_checkOns, day)->SetActive(day <= daycheck);
  for (int day = 1; day <= static_cast<int>(m_RewardBtns.size()); ++day) At(m_RewardBtns, day)->SetActive(day == daycheck);
  PanelInterface::Show(bTweenPlay);
}

void PanelDaily::CaptionDays() {
  const std::string_view pattern = LangManager::GetString(eStringIndex::ST_Day);
  for (size_t i = 0; i < NameLabels.size(); ++i) {
    m_caption.assign(pattern);
    ReplaceNumber(m_caption, static_cast<int64_t>(i) + 1);
    NameLabels[i]->SetText(m_caption);
  }
}

void PanelDaily::ShowNormal() {
  PanelInterface::ShowNormal();
  // Only a day of the five has a mark to glow.
  eng::GameObject* check = At(m_checkOns, daycheck);
  if (!check) return;
  // The glow is placed on the mark with the scene; it is set up and started here (a mark without
  // a glow of its own simply stays lit).
  auto* glow = check->GetComponent<kit::TweenColor>();
  if (!glow) return;
  glow->from = eng::Color::White();
  glow->to = kGlow;
  glow->duration = kGlowSeconds;
  glow->style = kit::Tweener::Style::PingPong;
  glow->ResetToBeginning();
  glow->PlayForward();
}

void PanelDaily::GiveReward(int _day) {
  UserInfo* user = UserInfo::Manager;
  if (!user) return;
  const Reward r = RewardOf(_day);
  if (r.gems <= 0 && r.coins <= 0) return;
  // Gems and coins of one day are saved together.
  if (r.gems > 0) user->CreditGems(r.gems, SaveMode::WithNextSave);
  if (r.coins > 0) user->CreditCoins(r.coins, SaveMode::WithNextSave);
  user->Save();
}

void PanelDaily::OnBtnShowVideoReward() {
  PlayClickSound();
  AskRewardedVideo(m_Alive, [this](bool isOK) { RewardedVideoFinished(isOK); });
}

void PanelDaily::RewardedVideoFinished(bool isOK) {
  if (isOK) {
    GiveReward(daycheck);
    RewardFlights::From(CellOf(At(m_checkOns, daycheck)));
    common->UpdateInfo();
  }
  Hide(true);
}

void PanelDaily::Hide(bool bTweenPlay) {
  if (auto* back = BackKeyScript::GetManager()) back->Remove(&gameObject());
  PanelInterface::Hide(bTweenPlay);
}

void PanelDaily::OnBtnHide() {
  PlayClickSound();
  Hide(true);
}

void PanelDaily::OnEscFunc() { OnBtnHide(); }
