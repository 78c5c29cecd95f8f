/*
 * Turns a message kind into a text, a picture and a choice of buttons, all set before the panel is
 * shown. The store button closes the message first, then opens the store.
 */
#include "ui/Popup.h"

#include "core/LangManager.h"
#include "kit/Label.h"
#include "ui/UIStore.h"
#include "ui/UiHelpers.h"

void Popup::Awake() {
  PanelInterface::Awake();
  BindButton(BtnClose, [this] { OnBtnHide(); });
  BindButton(BtnCloseBeside, [this] { OnBtnHide(); });
  BindButton(BtnStore, [this] { OnBtnStore(); });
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
  m_kind = _str;
  // Switches the others off too, so an earlier message's picture goes away: NoGem (1) leaves only
  // KindLooks[1] on.
  for (size_t i = 0; i < KindLooks.size(); ++i)
    if (KindLooks[i]) KindLooks[i]->SetActive(static_cast<int>(i) == static_cast<int>(_str));
  m_storeOffered = _str == eStrType::NoGem && Store && BtnStore;
  if (StoreRow) StoreRow->SetActive(m_storeOffered);
  // Without a StoreRow the plain close button is left alone, since nothing would replace it.
  if (BtnClose && StoreRow) BtnClose->gameObject().SetActive(!m_storeOffered);
  show(msg);
}

void Popup::OnBtnStore() {
  PlayClickSound();
  Hide(true);
  if (Store) Store->ShowForGems();
}

void Popup::show(std::string_view _msg) {
  if (Msg) Msg->SetText(_msg);
  BackKeyPanel::Show(true);
}
