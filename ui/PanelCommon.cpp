#include "ui/PanelCommon.h"

#include <charconv>

#include "core/GameReports.h"
#include "core/UserInfo.h"
#include "kit/Button.h"
#include "kit/Label.h"
#include "kit/Tween.h"
#include "ui/PanelPause.h"
#include "ui/RewardFlights.h"
#include "ui/UiHelpers.h"

namespace {

// From the start of the direction it is about to play: 0 forward, 1 in reverse.
void Restart(kit::Tweener* tw, bool forward = true) {
  tw->Play(forward);
  tw->ResetToBeginning();
  tw->Play(forward);
}

void Rest(kit::Tweener* tw) { tw->SetEnabled(false); }

void SetCount(kit::Label* label, int value) {
  char buf[16];
  auto r = std::to_chars(buf, buf + sizeof buf, value);
  label->SetText(std::string_view(buf, static_cast<size_t>(r.ptr - buf)));
}

// Plays the attention tween when the count moved since it was last shown; a tween still running
// goes on as it is.
void Track(int now, int& prev, kit::Tweener* tw) {
  if (now == prev) return;
  prev = now;
  if (!tw->isActiveAndEnabled()) Restart(tw);
}

}  // namespace

void PanelCommon::Awake() {
  BindButton(PauseBtn->GetComponent<kit::Button>(), [this] { OnBtnShowPause(); });
  BindButton(BtnMenu, [this] { ShowDropMenu(); });
  BindButton(BtnStore, [this] { OnBtnShowStore(); });
  BindButton(BtnRanking, [this] { OnBtnShowRanking(); });
  BindButton(BtnAchieve, [this] { OnBtnShowAchieve(); });
  // The tweens rest until a change plays them; the menu starts closed.
  Rest(CoinTween);
  Rest(GemTween);
  for (kit::Tweener* tw : JackpotTween) Rest(tw);
  TwScale->SetEnabled(false);
  TwScale->Sample(bview ? 1.0f : 0.0f);
  // Shut once the closing has played out.
  TwScale->onFinished = [this, then = std::move(TwScale->onFinished)] {
    if (!bview) SetMenuActive(false);
    if (then) then();
  };
  SetMenuActive(bview);
}

void PanelCommon::Show() {
  // Rewards of an achievement show up at once (the front keeps one entry per listener).
  GameReports().AddAchievementListener(AchievementCallback(this, &PanelCommon::UpdateInfo));
  gameObject().SetActive(true);
  if (const UserInfo* user = UserInfo::Manager) {
    PrevCoinCount = user->CashCount;
    PrevGemCount = user->GemCount;
  }
  UpdateInfo();
  ShowPauseBtn(false);
}

void PanelCommon::UpdateInfo() {
  const UserInfo* user = UserInfo::Manager;
  if (!user) return;
  Track(user->CashCount, PrevCoinCount, CoinTween);
  Track(user->GemCount, PrevGemCount, GemTween);
  SetCount(Coin, Flights ? Flights->Notice(RewardFlights::Coins, user->CashCount) : user->CashCount);
  SetCount(Gem, Flights ? Flights->Notice(RewardFlights::Gems, user->GemCount) : user->GemCount);
  for (size_t i = 0; i < Jackpot.size(); ++i) {
    eng::GameObject* letter = Jackpot[i];
    if ((user->JackpotFlag & (1 << i)) == 0) {
      letter->SetActive(false);
    } else if (!letter->activeSelf()) {
      letter->SetActive(true);
      Restart(JackpotTween[i]);
    }
  }
}

void PanelCommon::SetMenuActive(bool on) {
  // A tween on the header's own object animates the whole strip, which stays.
  if (&TwScale->gameObject() != &gameObject()) TwScale->gameObject().SetActive(on);
}

void PanelCommon::ShowPauseBtn(bool _bShow) { PauseBtn->SetActive(_bShow); }

void PanelCommon::ShowDropMenu() {
  PlayClickSound();
  bview = !bview;
  if (bview) SetMenuActive(true);
  Restart(TwScale, bview);
}

void PanelCommon::OnBtnShowStore() { ClickAndShow(store); }

void PanelCommon::OnBtnShowPause() {
  PlayClickSound();
  if (PauseBtn->activeSelf()) pause->Show();
}

void PanelCommon::OnBtnShowRanking() {
  ShowDropMenu();
  GameReports().ShowLeaderboard();
}

void PanelCommon::OnBtnShowAchieve() {
  ShowDropMenu();
  GameReports().ShowAchievements();
}
