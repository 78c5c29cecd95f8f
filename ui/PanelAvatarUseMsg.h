#pragma once
// The one-time suggestion, shown between stages to a player with plenty of gems who has never
// changed the avatar: "try out a new avatar", with a button that opens the avatar panel and one
// that closes the suggestion.
#include "core/SceneWiring.h"
#include "ui/BackKeyPanel.h"

namespace kit {
class Button;
}

class PanelAvatarUseMsg : public BackKeyPanel {
 public:
  PanelInterface* AvatarPanel = nullptr;  // opened by OnBtnGoAvatarPanel
  kit::Button* BtnClose = nullptr;        // calls OnBtnHide
  kit::Button* BtnGo = nullptr;           // calls OnBtnGoAvatarPanel
  // The references the scene's builder sets.
  template <class F>
  void ForEachRef(F&& f) const {
    f("AvatarPanel", AvatarPanel, RefNeed::Required);
    f("BtnClose", BtnClose, RefNeed::Required);
    f("BtnGo", BtnGo, RefNeed::Required);
  }

  // The avatar panel grows in and the suggestion goes at once.
  void OnBtnGoAvatarPanel();

 protected:
  void Awake() override;
};
