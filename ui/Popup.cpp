#include "ui/Popup.h"

#include "core/BackKeyScript.h"
#include "core/LangManager.h"
#include "kit/Label.h"
#include "ui/UiHelpers.h"

void Popup::Awake() {
  PanelInterface::Awake();
  BindButton(BtnClose, [this] { OnBtnHide(); });
}

void Popup::ShowPopup(eStrType _str) {
  std::string_view msg;
  switch (_str) {
    case eStrType::NoCoin:
      msg = LangManager::GetString(eStringIndex::MsgNoCoin);
      break;
    case eStrType::NoGem:
      msg = LangManager::GetString(eStringIndex::MsgNoGem);
      break;
    case eStrType::BuySucess:
      msg = LangManager::GetString(eStringIndex::MsgBuyComplete);
      break;
  }
  show(msg);
}

void Popup::show(std::string_view _msg) {
  if (auto* back = BackKeyScript::GetManager()) back->SetBack(&gameObject(), false);
  if (Msg) Msg->SetText(_msg);
  PanelInterface::Show(true);
}

void Popup::Hide(bool bTweenPlay) {
  if (auto* back = BackKeyScript::GetManager()) back->Remove(&gameObject());
  PanelInterface::Hide(bTweenPlay);
}

void Popup::OnBtnHide() {
  PlayClickSound();
  Hide(true);
}

void Popup::OnEscFunc() { OnBtnHide(); }
