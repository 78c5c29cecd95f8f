/*
 * Sells items and gems for the profile's coins and gems, and offers a rewarded video that pays
 * gems after each wait. A buy button first reads which tab's toggle is on into m_store, and that
 * tab decides which offer the shared handler sells. Purchases check the balance, pay and credit
 * through UserInfo, then refresh the host panel and show the pop-up. The video's wait lives twice:
 * as seconds left in NextADShowTime, which Update counts down, and as a stored end time, from
 * which Show restores it. Show also pauses play, and OnBtnHide puts the earlier pause state back.
 */
#include "ui/UIStore.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "core/LangManager.h"
#include "core/ProgramDefine.h"
#include "core/UserInfo.h"
#include "engine/Clock.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Time.h"
#include "kit/Label.h"
#include "kit/Toggle.h"
#include "ui/IPanelHost.h"
#include "core/GameReports.h"
#include "ui/Popup.h"
#include "ui/UiHelpers.h"

namespace {

std::string FormatPieces(eStringIndex id, int n) {
  std::string s(LangManager::GetString(id));
  ReplaceNumber(s, n);
  return s;
}

// Zero-pads both numbers, so 2 and 5 read "02:05"; a negative result from snprintf gives an empty
// label instead of a huge length.
void SetTwoDigits(kit::Label* l, int minutes, int seconds) {
  char buf[16];
  const int n = std::snprintf(buf, sizeof buf, "%02d:%02d", minutes, seconds);
  l->SetText(std::string_view(buf, n > 0 ? static_cast<size_t>(n) : 0));
}

const char* TabName(UIStore::eStoreType t) {
  switch (t) {
    case UIStore::eStoreType::Item: return "Item";
    case UIStore::eStoreType::Bonus: return "Bonus";
  }
  return "None";
}

}  // namespace

// m_Alive goes with the store, and AskRewardedVideo's answer checks that token before calling
// back, so a video that ends later does not reach a destroyed panel.
UIStore::~UIStore() = default;

void UIStore::Awake() {
  PanelInterface::Awake();
  BindButton(BtnItem[0], [this] { OnBtnBuyItem1(); });
  BindButton(BtnItem[1], [this] { OnBtnBuyItem2(); });
  BindButton(BtnItem[2], [this] { OnBtnBuyItem3(); });
  BindButton(BtnItem[3], [this] { OnBtnBuyItem4(); });
  // The Bonus buttons share the Item tab's handlers, which tell the two apart by the toggle that
  // is on at the press.
  BindButton(BtnBonus[0], [this] { OnBtnBuyItem1(); });
  BindButton(BtnBonus[1], [this] { OnBtnBuyItem2(); });
  BindButton(BtnBonus[2], [this] { OnBtnBuyItem3(); });
  BindButton(BtnAvatar, [this] { OnBtnShowAvatar(); });
  BindButton(BtnClose, [this] { OnBtnHide(); });
  for (kit::Toggle* t : ToggleGroup)
    t->onChange = [this](bool on) {
      // Clicks only for the toggle that turns on, so a change that turns one tab off and another
      // on sounds once.
      OnBtnSoundPlay(on);
      ShowTabPages();
    };
}

// Shifts UTC by the local offset so that the result compares directly with the stored local time;
// at UTC+9 it adds 32,400,000 ms. The cast comes before the multiplication to keep it in 64 bits.
int64_t UIStore::LocalNowMs() {
  const eng::ClockSource& c = eng::Clock::Source();
  return c.UtcMilliseconds() + static_cast<int64_t>(c.LocalOffsetSeconds()) * 1000;
}

// Leaves *endLocalMs untouched when it returns false, for an empty text as for one that does not
// parse.
bool UIStore::ReadStoredEnd(int64_t* endLocalMs) {
  const std::string text = eng::Prefs::GetString(NextADShowTimeKey, "");
  if (text.empty()) return false;
  const std::optional<eng::DateTime> at = eng::DateTime::ParseIso(text);
  if (!at) return false;
  *endLocalMs = at->SecondsSinceEpoch() * 1000;
  return true;
}

void UIStore::StoreEnd(int64_t endLocalMs) {
  // Whole seconds, rounded up, so the stored wait is never shorter than the one counted down.
  const int64_t seconds = (endLocalMs + 999) / 1000;
  // An end of 1,000,001 ms is stored as second 1001, while exactly 1,000,000 ms stays second 1000.
  eng::Prefs::SetString(NextADShowTimeKey, eng::DateTime::FromSecondsSinceEpoch(seconds).ToIso());
  eng::Prefs::Save();
}

void UIStore::Show(bool bTweenPlay) {
  // Recorded only when the store is closed: a second Show while it is open would read the pause
  // set below and leave play paused after closing.
  if (!gameObject().activeSelf()) m_bPausedBefore = ProgramDefine::bGamePause;
  ProgramDefine::bGamePause = true;
  initValue();
  BackKeyPanel::Show(bTweenPlay);
  RestoreCountdown();
  // Needs the restored NextADShowTime, so that the label and the video's look are right before the
  // first Update.
  UpdateTimeLimit();
}

void UIStore::RestoreCountdown() {
  NextADShowTime = 0;
  int64_t end = 0;
  // Empty, or a text that is not a time: no wait (the text stays where it is).
  if (!ReadStoredEnd(&end)) return;
  const int64_t now = LocalNowMs();
  if (end > now) {
    // A clock set back since the wait began would make it longer than a wait ever is.
    const double left = static_cast<double>(end - now) / 1000.0;
    // An end 15 minutes ahead gives 900 s and is cut to 600.
    NextADShowTime = static_cast<float>(left < DefLimitADShowTime ? left : DefLimitADShowTime);
  } else {
    // The wait ran out while the store was closed, so its text is cleared here as Update would
    // have done.
    eng::Prefs::SetString(NextADShowTimeKey, "");
    eng::Prefs::Save();
  }
}

void UIStore::OnBtnHide() {
  ProgramDefine::bGamePause = m_bPausedBefore;
  BackKeyPanel::OnBtnHide();
}

void UIStore::initValue() {
  // Runs at each opening, so a message from an earlier visit does not reappear; the rest below is
  // done once, and later openings keep the tab last chosen.
  popup->Hide(false);
  if (bStart) return;
  bStart = true;
  for (kit::Toggle* t : ToggleGroup) t->Set(t->startsActive, false);
  ShowTabPages();
  BonusLabels[0]->SetText(FormatPieces(eStringIndex::ST_GemPieces, ExchangeGems));
  BonusLabels[1]->SetText(FormatPieces(eStringIndex::ST_GemPieces, VideoGems));
}

void UIStore::ShowTabPages() {
  for (size_t i = 0; i < TabPages.size(); ++i) {
    const bool on = i < ToggleGroup.size() && ToggleGroup[i]->value();
    TabPages[i]->SetActive(on);
  }
}

void UIStore::checkToggleValue() {
  PlayClickSound();
  // No tab matches -1, so with every toggle off the handlers sell nothing and LogPress writes
  // "None".
  m_store = static_cast<eStoreType>(-1);
  for (size_t i = 0; i < ToggleGroup.size(); ++i)
    if (ToggleGroup[i]->value()) {
      m_store = static_cast<eStoreType>(i);
      break;
    }
}

void UIStore::AfterPurchase(bool items) {
  if (SM) {
    SM->UpdateUserCoinGem();
    if (items) SM->UpdateUserItem();
  }
  popup->ShowPopup(Popup::eStrType::BuySucess);
}

// A missing profile is answered like an empty purse, with the pop-up of the missing currency. The
// check comes before the sound and the payment, so a refused purchase changes nothing and is not
// reported.
bool UIStore::BuyItemFor(eMoneyType money, int price, int _itemindex, int _itemCount) {
  UserInfo* user = UserInfo::Manager;
  if (!user || !user->CanAfford(money, price)) {
    popup->ShowPopup(money == eMoneyType::Gem ? Popup::eStrType::NoGem : Popup::eStrType::NoCoin);
    return false;
  }
  PlayUiSound(eSound::item_buy);
  user->BuyItem(money, price, _itemindex, _itemCount);
  AfterPurchase(true);
  GameReports().ItemBuy(_itemindex);
  return true;
}

void UIStore::CheckAndSetGemItem(int _gem, int _itemindex, int _itemCount) {
  BuyItemFor(eMoneyType::Gem, _gem, _itemindex, _itemCount);
}

void UIStore::CheckAndSetCoinItem(int _coin, int _itemindex, int _itemCount) {
  BuyItemFor(eMoneyType::Cash, _coin, _itemindex, _itemCount);
}

void UIStore::BuyExchange() {
  UserInfo* user = UserInfo::Manager;
  if (!user || !user->CanAfford(eMoneyType::Cash, ExchangeCoins)) {
    popup->ShowPopup(Popup::eStrType::NoCoin);
    return;
  }
  PlayUiSound(eSound::gem_get);
  // The gems are credited inside Buy's callback with SaveMode::WithNextSave, while the video's
  // reward, which has no payment around it, uses SaveMode::Now.
  user->Buy(eMoneyType::Cash, ExchangeCoins, [user] { user->CreditGems(ExchangeGems, SaveMode::WithNextSave); });
  RewardFlights::From(BonusFrom[0]);
  AfterPurchase(false);
}

void UIStore::BuyVideo() {
  if (NextADShowTime > 0) return;  // a wait is running
  // The answer can come before this call returns: with nothing to ask, it is false at once, and
  // the wait below still starts.
  AskRewardedVideo(m_Alive, [this](bool isOK) { OnSuccessVideoFinished(isOK); });
  // The wait starts at once, whatever the video's outcome.
  NextADShowTime = DefLimitADShowTime;
  StoreEnd(LocalNowMs() + static_cast<int64_t>(DefLimitADShowTimeMin) * 60 * 1000);
  // Forces UpdateTimeLimit to write the label even if the new seconds equal those last shown.
  prevSec = -1;
  UpdateTimeLimit();
}

void UIStore::BuyItemSet() {
  UserInfo* user = UserInfo::Manager;
  if (!user || !user->CanAfford(eMoneyType::Gem, ItemSetGems)) {
    popup->ShowPopup(Popup::eStrType::NoGem);
    return;
  }
  PlayUiSound(eSound::item_buy);
  // The position in ItemSetCounts is the item's number, so {3, 1, 1, 1} credits three of item 0
  // and one each of items 1 to 3.
  user->Buy(eMoneyType::Gem, ItemSetGems, [user] {
    for (size_t i = 0; i < ItemSetCounts.size(); ++i)
      user->CreditItem(static_cast<int>(i), ItemSetCounts[i], SaveMode::WithNextSave);
  });
  AfterPurchase(true);
  GameReports().ItemBuy(ItemSetIndex);
}

void UIStore::LogPress(int button) const {
  eng::Log::Info("Item" + std::to_string(button) + " 구매 + " + TabName(m_store));
}

void UIStore::OnBtnBuyItem1() {
  checkToggleValue();
  if (m_store == eStoreType::Item)
    CheckAndSetGemItem(ItemOffers[0].price, ItemOffers[0].item, ItemOffers[0].count);
  else if (m_store == eStoreType::Bonus)
    BuyExchange();
  LogPress(1);
}

void UIStore::OnBtnBuyItem2() {
  checkToggleValue();
  if (m_store == eStoreType::Item)
    CheckAndSetGemItem(ItemOffers[1].price, ItemOffers[1].item, ItemOffers[1].count);
  else if (m_store == eStoreType::Bonus)
    BuyVideo();
  LogPress(2);
}

void UIStore::OnBtnBuyItem3() {
  checkToggleValue();
  if (m_store == eStoreType::Item)
    CheckAndSetCoinItem(ItemOffers[2].price, ItemOffers[2].item, ItemOffers[2].count);
  else if (m_store == eStoreType::Bonus)
    BuyItemSet();
  LogPress(3);
}

// The Bonus tab has three buttons, hence no Bonus case here.
void UIStore::OnBtnBuyItem4() {
  checkToggleValue();
  if (m_store == eStoreType::Item)
    CheckAndSetCoinItem(ItemOffers[3].price, ItemOffers[3].item, ItemOffers[3].count);
  LogPress(4);
}

void UIStore::OnSuccessVideoFinished(bool isOK) {
  // Only a video watched to its end while the store is still open pays.
  if (!isOK || !gameObject().activeSelf()) return;
  if (UserInfo::Manager) UserInfo::Manager->CreditGems(VideoGems, SaveMode::Now);
  RewardFlights::From(BonusFrom[1]);
  if (SM) SM->UpdateUserCoinGem();
}

void UIStore::OnBtnShowAvatar() {
  // Opened over the avatars (a player short of gems sent here), the way back to them is closing
  // the store; the avatars are already open under it.
  if (AvatarPanel->gameObject().activeSelf()) {
    OnBtnHide();
    return;
  }
  ClickAndShow(AvatarPanel);
}

void UIStore::ShowForGems() {
  // Show must come before the tab is chosen: on the first opening initValue sets the toggles to
  // their starting state and would undo it.
  if (!gameObject().activeSelf()) Show(true);
  const size_t bonus = static_cast<size_t>(eStoreType::Bonus);
  if (bonus < ToggleGroup.size()) ToggleGroup[bonus]->Set(true, false);
  ShowTabPages();
}

void UIStore::OnBtnSoundPlay(bool _value) {
  if (_value) PlayClickSound();
}

void UIStore::Update() {
  // With no wait running there is nothing to count or redraw.
  if (!(NextADShowTime > 0)) return;
  NextADShowTime -= eng::Time::deltaTime;
  if (NextADShowTime < 0) {
    NextADShowTime = 0;
    eng::Prefs::SetString(NextADShowTimeKey, "");
    eng::Prefs::Save();
  }
  UpdateTimeLimit();
}

void UIStore::ShowVideoLook() {
  const bool available = VideoAvailable();
  // Runs on each frame of a wait, so SetActive is called only on a change; the two looks are kept
  // opposite.
  if (VideoReady->activeSelf() != available) VideoReady->SetActive(available);
  if (VideoWaiting->activeSelf() == available) VideoWaiting->SetActive(!available);
}

void UIStore::UpdateTimeLimit() {
  ShowVideoLook();
  if (!(NextADShowTime > 0)) {
    prevSec = -1;
    SetTwoDigits(lblTimeLimit, DefLimitADShowTimeMin, 0);
    return;
  }
  // 125.7 s left becomes 125, shown as "02:05"; the text is rewritten only when the seconds
  // change, not each frame.
  const int whole = static_cast<int>(NextADShowTime);
  const int seconds = whole % 60;
  if (seconds == prevSec) return;
  prevSec = seconds;
  SetTwoDigits(lblTimeLimit, whole / 60, seconds);
}
