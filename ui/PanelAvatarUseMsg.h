#pragma once
// The one-time suggestion, shown between stages to a player with plenty of gems who has never
// changed the avatar: "try out a new avatar", with a button that opens the avatar panel and one
// that closes the suggestion.
#include "ui/BackKeyPanel.h"

namespace kit {
class Button;
}

class PanelAvatarUseMsg : public BackKeyPanel {
 public:
  PanelInterface* AvatarPanel = nullptr;  // set by the main scene controller
  kit::Button* BtnClose = nullptr;        // calls OnBtnHide
  kit::Button* BtnGo = nullptr;           // calls OnBtnGoAvatarPanel

  // The avatar panel grows in and the suggestion goes at once.
  void OnBtnGoAvatarPanel();

 protected:
  void Awake() override;
};
