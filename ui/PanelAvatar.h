#pragma once
// The twelve avatars: each entry shows its picture and, until it is owned, its price in coins or
// gems. Pressing an entry buys it (when the profile holds the price) or chooses it; the one chosen
// reads "In use". A purchase plays the buying sound, shows the "purchase complete" pop-up and is
// saved at once with the paid price and the new choice; too little money shows "not enough coins"
// or "not enough gems" and changes nothing. The player line then switches to the new avatar and
// its speeds, and the header shows the new wallet. The back key and the close button close it.
#include <vector>

#include "core/SceneWiring.h"
#include "core/UserInfo.h"
#include "ui/BackKeyPanel.h"

namespace kit {
class Button;
}
class AvatarItem;
class IAvatarChange;
class PanelCommon;
class Popup;

class PanelAvatar : public BackKeyPanel {
 public:
  std::vector<AvatarItem*> AvatarList;  // entry i has ID i
  Popup* popup = nullptr;
  IAvatarChange* KeyPlayer = nullptr;   // the player line, which wears the avatar
  PanelCommon* CommonPanel = nullptr;   // the header, which shows the wallet after a purchase
  kit::Button* BtnClose = nullptr;      // calls OnBtnHide
  // The references the scene's builder sets.
  template <class F>
  void ForEachRef(F&& f) const {
    for (int i = 0; i < UserInfo::AvatarMax; ++i) f("AvatarList", RefAt(AvatarList, i), RefNeed::Required, i);
    f("popup", popup, RefNeed::Required);
    f("KeyPlayer", KeyPlayer, RefNeed::Required);
    f("CommonPanel", CommonPanel, RefNeed::Required);
    f("BtnClose", BtnClose, RefNeed::Required);
  }
  bool bStartup = false;

  // Registers with the back-key stack, sets the entries up the first time, then shows.
  void Show(bool bTweenPlay) override;
  // The first time only: each entry's state from the profile.
  void Init();
  // Buys or chooses entry _ID; a press on the chosen one, or an id that matches no entry, only
  // clicks.
  void UpdateItem(int _ID);
  void ChooseAvatar1() { UpdateItem(0); }
  void ChooseAvatar2() { UpdateItem(1); }
  void ChooseAvatar3() { UpdateItem(2); }
  void ChooseAvatar4() { UpdateItem(3); }
  void ChooseAvatar5() { UpdateItem(4); }
  void ChooseAvatar6() { UpdateItem(5); }
  void ChooseAvatar7() { UpdateItem(6); }
  void ChooseAvatar8() { UpdateItem(7); }
  void ChooseAvatar9() { UpdateItem(8); }
  void ChooseAvatar10() { UpdateItem(9); }
  void ChooseAvatar11() { UpdateItem(10); }
  void ChooseAvatar12() { UpdateItem(11); }

 protected:
  void Awake() override;

 private:
  AvatarItem* Entry(int id) const;
};
