#pragma once
// The one-line message box: not enough coins, not enough gems, purchase complete. It registers
// with the back-key stack while shown; the back key and its close button close it.
//
// Each kind shows its own picture (the coin or the gem that is short, a check for a purchase). Not
// enough gems also offers the way to them: a button that closes the message and opens the store on
// its Bonus tab (over the panel that asked, so the back key then closes the store and that panel in
// turn). Coins are not sold, so their message has none.
#include <array>
#include <string>
#include <string_view>

#include "ui/BackKeyPanel.h"

namespace kit {
class Button;
class Label;
}  // namespace kit
class UIStore;

class Popup : public BackKeyPanel {
 public:
  enum class eStrType { NoCoin = 0, NoGem = 1, BuySucess = 2 };

  kit::Label* Msg = nullptr;          // the message line
  kit::Button* BtnClose = nullptr;    // calls OnBtnHide
  // Where the store is offered: the close button beside the store's ("popup.close" too), and the
  // store's; one of BtnClose's object and StoreRow is shown at a time.
  kit::Button* BtnCloseBeside = nullptr;
  kit::Button* BtnStore = nullptr;    // calls OnBtnStore
  eng::GameObject* StoreRow = nullptr;
  std::array<eng::GameObject*, 3> KindLooks{};  // each kind's picture, in eStrType order
  UIStore* Store = nullptr;           // where gems are had; without one nothing is offered

  // Shows the message of that kind in the current language; an unknown kind shows an empty line.
  void ShowPopup(eStrType _str);
  // The store button: the click, the message closes, the store opens on its Bonus tab.
  void OnBtnStore();

  // The kind last shown, and whether that message offers the store.
  eStrType kind() const { return m_kind; }
  bool StoreOffered() const { return m_storeOffered; }

 protected:
  void Awake() override;

 private:
  void show(std::string_view _msg);
  eStrType m_kind = eStrType::BuySucess;
  bool m_storeOffered = false;
};
