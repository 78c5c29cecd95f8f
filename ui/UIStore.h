#pragma once
// The store: two tabs. Items: two speed-ups for 10 gems, two power-ups for 20 gems, a stop-time
// for 5 coins, a bomb for 7 coins. Bonus: 50 gems for 5 coins, a rewarded video for 5 gems at most
// once every ten minutes, and the item set (three speed-ups and one of each other item) for 100
// gems. Each purchase is paid and credited through the profile and saved at once; the result shows
// in the message pop-up. The store also opens the avatar panel over itself.
//
// The rewarded video's wait is kept under "NextADShowTime" as the local date and time at which
// the next video may be asked for, written "YYYY-MM-DDTHH:MM:SS" (the same in every language and
// locale), or empty while no wait runs; so the wait survives closing the store and restarting. A
// stored text that does not read as such a time means no wait (and stays until the next wait
// overwrites it). The count-down runs while the store is open; each opening brings it up to date
// from the stored time.
#include <array>
#include <memory>
#include <vector>

#include "core/SceneWiring.h"
#include "core/UserInfo.h"
#include "ui/BackKeyPanel.h"

namespace kit {
class Button;
class Label;
class Toggle;
}  // namespace kit
class IPanelHost;
class Popup;

class UIStore : public BackKeyPanel {
 public:
  enum class eStoreType : int { Item = 0, Bonus = 1 };

  static constexpr int DefLimitADShowTimeMin = 10;
  static constexpr float DefLimitADShowTime = DefLimitADShowTimeMin * 60.0f;
  static constexpr const char* NextADShowTimeKey = "NextADShowTime";

  // What the Item tab's buttons sell, in button order.
  struct ItemOffer {
    eMoneyType money;
    int price;
    int item;       // eItem
    int count;
  };
  static constexpr std::array<ItemOffer, 4> ItemOffers = {{
      {eMoneyType::Gem, 10, 0, 2},
      {eMoneyType::Gem, 20, 1, 2},
      {eMoneyType::Cash, 5, 2, 1},
      {eMoneyType::Cash, 7, 3, 1},
  }};
  // The Bonus tab: coins for gems, the video's gems, the item set.
  static constexpr int ExchangeCoins = 5;
  static constexpr int ExchangeGems = 50;
  static constexpr int VideoGems = 5;
  static constexpr int ItemSetGems = 100;
  static constexpr std::array<int, 4> ItemSetCounts = {3, 1, 1, 1};
  static constexpr int ItemSetIndex = 5;  // the item set's index in the purchase report

  eStoreType m_store = eStoreType::Item;
  std::vector<kit::Toggle*> ToggleGroup;        // one per tab, in eStoreType order
  std::array<eng::GameObject*, 2> TabPages{};   // each tab's buttons, shown while its toggle is on
  std::array<kit::Label*, 2> BonusLabels{};     // what the Bonus tab's first two buttons pay
  // Where the gems of those two fly from: the exchange's price and the video's Watch button, the
  // places on their rows that the player presses.
  std::array<eng::GameObject*, 2> BonusFrom{};
  kit::Label* lblTimeLimit = nullptr;           // the video's wait, "MM:SS"
  // The video's two looks: one that invites to watch, one that reads as not yet (the wait runs).
  eng::GameObject* VideoReady = nullptr;
  eng::GameObject* VideoWaiting = nullptr;
  IPanelHost* SM = nullptr;                    // set by the main scene controller
  PanelInterface* AvatarPanel = nullptr;        // opened by OnBtnShowAvatar
  Popup* popup = nullptr;
  // Buttons; each tab has its own, all calling the same four handlers.
  std::array<kit::Button*, 4> BtnItem{};   // the Item tab: OnBtnBuyItem1..4
  std::array<kit::Button*, 3> BtnBonus{};  // the Bonus tab: OnBtnBuyItem1..3
  kit::Button* BtnAvatar = nullptr;        // OnBtnShowAvatar
  kit::Button* BtnClose = nullptr;         // OnBtnHide
  // The references the scene's builder sets (the host comes from the main scene controller).
  template <class F>
  void ForEachRef(F&& f) const {
    for (int i = 0; i < 2; ++i) {
      const auto k = static_cast<size_t>(i);
      f("ToggleGroup", RefAt(ToggleGroup, i), RefNeed::Required, i);
      f("TabPages", TabPages[k], RefNeed::Required, i);
      f("BonusLabels", BonusLabels[k], RefNeed::Required, i);
    }
    f("lblTimeLimit", lblTimeLimit, RefNeed::Required);
    f("VideoReady", VideoReady, RefNeed::Required);
    f("VideoWaiting", VideoWaiting, RefNeed::Required);
    f("AvatarPanel", AvatarPanel, RefNeed::Required);
    f("popup", popup, RefNeed::Required);
    for (int i = 0; i < 4; ++i) f("BtnItem", BtnItem[static_cast<size_t>(i)], RefNeed::Required, i);
    for (int i = 0; i < 3; ++i) f("BtnBonus", BtnBonus[static_cast<size_t>(i)], RefNeed::Required, i);
    f("BtnAvatar", BtnAvatar, RefNeed::Required);
    f("BtnClose", BtnClose, RefNeed::Required);
  }
  bool bStart = false;
  float NextADShowTime = 0;  // seconds left of the video's wait; 0 or less: a video may be asked for
  int prevSec = -1;
  // Whether play was already paused when the store opened (over the pause panel): closing the
  // store then leaves it paused.
  bool m_bPausedBefore = false;

  ~UIStore() override;

  void Show(bool bTweenPlay) override;
  // The close button and the back key: play's timers run again (unless the store was opened over
  // a panel that pauses play), then the store shrinks away.
  void OnBtnHide() override;
  void initValue();
  void checkToggleValue();
  void CheckAndSetGemItem(int _gem, int _itemindex, int _itemCount);
  void CheckAndSetCoinItem(int _coin, int _itemindex, int _itemCount);
  void OnBtnBuyItem1();
  void OnBtnBuyItem2();
  void OnBtnBuyItem3();
  void OnBtnBuyItem4();
  void OnSuccessVideoFinished(bool isOK);
  // Opens the avatar panel over the store; when the store was opened over the avatars, closes it.
  void OnBtnShowAvatar();
  // Opens the store on its Bonus tab, where gems are had; already open, it only turns to that tab.
  void ShowForGems();
  void OnBtnSoundPlay(bool _value);
  void UpdateTimeLimit();
  // Whether a video may be asked for now (no wait runs).
  bool VideoAvailable() const { return !(NextADShowTime > 0); }

  // The stored end of the video's wait: read, and written as now plus the wait.
  static bool ReadStoredEnd(int64_t* endLocalMs);
  static void StoreEnd(int64_t endLocalMs);
  static int64_t LocalNowMs();

 protected:
  void Awake() override;
  void Update() override;

 private:
  void ShowTabPages();
  void ShowVideoLook();
  void RestoreCountdown();
  void AfterPurchase(bool items);
  // The pop-up of the missing currency, or the purchase of `_itemCount` items of `_itemindex`.
  bool BuyItemFor(eMoneyType money, int price, int _itemindex, int _itemCount);
  void LogPress(int button) const;
  void BuyExchange();
  void BuyVideo();
  void BuyItemSet();
  std::shared_ptr<char> m_Alive = std::make_shared<char>(0);
};
