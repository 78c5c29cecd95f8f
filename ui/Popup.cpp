/*
 * Turns a message kind into text in the current language, puts it on the label and opens the box
 * through its back-key base class.
 */
#include "ui/Popup.h"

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
  // The label may be unset; the box then opens with its text unchanged.
  if (Msg) Msg->SetText(_msg);
  BackKeyPanel::Show(true);
}
