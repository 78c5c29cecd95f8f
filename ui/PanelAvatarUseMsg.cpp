/*
 * Binds the two buttons; the go button shows AvatarPanel first, then hides this panel.
 */
#include "ui/PanelAvatarUseMsg.h"

#include "ui/UiHelpers.h"

void PanelAvatarUseMsg::Awake() {
  PanelInterface::Awake();
  BindButton(BtnClose, [this] { OnBtnHide(); });
  BindButton(BtnGo, [this] { OnBtnGoAvatarPanel(); });
}

void PanelAvatarUseMsg::OnBtnGoAvatarPanel() {
  AvatarPanel->Show(true);
  Hide(false);
}
