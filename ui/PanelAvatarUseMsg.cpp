#include "ui/PanelAvatarUseMsg.h"

#include "core/BackKeyScript.h"
#include "ui/UiHelpers.h"

void PanelAvatarUseMsg::Awake() {
  PanelInterface::Awake();
  BindButton(BtnClose, [this] { OnBtnHide(); });
  BindButton(BtnGo, [this] { OnBtnGoAvatarPanel(); });
}

void PanelAvatarUseMsg::Show(bool bTweenPlay) {
  if (auto* back = BackKeyScript::GetManager()) back->SetBack(&gameObject(), false);
  PanelInterface::Show(bTweenPlay);
}

void PanelAvatarUseMsg::Hide(bool bTweenPlay) {
  if (auto* back = BackKeyScript::GetManager()) back->Remove(&gameObject());
  PanelInterface::Hide(bTweenPlay);
}

void PanelAvatarUseMsg::OnBtnHide() {
  PlayClickSound();
  Hide(true);
}

void PanelAvatarUseMsg::OnEscFunc() { OnBtnHide(); }

void PanelAvatarUseMsg::OnBtnGoAvatarPanel() {
  if (AvatarPanel) AvatarPanel->Show(true);
  Hide(false);
}
