/*
 * Keeps a list of avatar entries in step with the profile and handles presses on them. The first
 * Show sets each entry's state from UserInfo; later ones keep what UpdateItem has left. A press
 * runs through UpdateItem, which tries the new entry, releases the previous one, then refreshes
 * the player line and the header.
 */
#include "ui/PanelAvatar.h"

#include <cstddef>

#include "core/IAvatarChange.h"
#include "core/UserInfo.h"
#include "engine/Prefs.h"
#include "ui/AvatarItem.h"
#include "ui/PanelCommon.h"
#include "ui/Popup.h"
#include "ui/UiHelpers.h"

void PanelAvatar::Awake() {
  PanelInterface::Awake();
  BindButton(BtnClose, [this] { OnBtnHide(); });
  for (size_t i = 0; i < AvatarList.size(); ++i)
    BindButton(AvatarList[i]->Btn, [this, i] { UpdateItem(static_cast<int>(i)); });
}

AvatarItem* PanelAvatar::Entry(int id) const {
  if (id < 0 || static_cast<size_t>(id) >= AvatarList.size()) return nullptr;
  AvatarItem* e = AvatarList[static_cast<size_t>(id)];
  // Position and ID must agree, so a misnumbered entry is treated as missing.
  return e->ID == id ? e : nullptr;
}

void PanelAvatar::Show(bool bTweenPlay) {
  Init();
  BackKeyPanel::Show(bTweenPlay);
}

void PanelAvatar::Init() {
  if (bStartup) return;
  bStartup = true;
  const UserInfo* user = UserInfo::Manager;
  for (size_t i = 0; i < AvatarList.size(); ++i) {
    AvatarItem* e = AvatarList[i];
    // Entry 0 counts as owned whatever the profile holds; an index past the end of AvatarArray
    // counts as not owned.
    const bool owned = i == 0 || (user && i < user->AvatarArray.size() && user->AvatarArray[i] == 1);
    if (user && user->MineObjectID == e->ID)
      e->m_MyStatus = AvatarItem::eStatus::Use;
    else
      e->m_MyStatus = owned ? AvatarItem::eStatus::UnUse : AvatarItem::eStatus::Lock;
    e->Setting();
  }
}

void PanelAvatar::UpdateItem(int _ID) {
  PlayClickSound();
  AvatarItem* entry = Entry(_ID);
  UserInfo* user = UserInfo::Manager;
  const int prev = user ? user->MineObjectID : 0;
  if (!entry || _ID == prev) return;
  // Kept because the call below can change the status; Lock here means a purchase, not a switch.
  const AvatarItem::eStatus before = entry->m_MyStatus;
  // A purchase (price, ownership, choice) and the change it counts land in one transaction.
  eng::PrefBatch batch;
  // The old avatar is released only after this succeeds.
  if (!entry->BuyOrUseAvatar()) {
    popup->ShowPopup(entry->m_eMoney == eMoneyType::Gem ? Popup::eStrType::NoGem : Popup::eStrType::NoCoin);
    return;
  }
  if (before == AvatarItem::eStatus::Lock) {
    PlayUiSound(eSound::item_buy);
    popup->ShowPopup(Popup::eStrType::BuySucess);
  }
  // The avatar chosen before is let go; an id that matches no entry (a profile repaired by the
  // player line) has nothing to let go.
  if (AvatarItem* old = Entry(prev); old && old->m_MyStatus == AvatarItem::eStatus::Use) old->BuyOrUseAvatar();
  KeyPlayer->AvataChange();
  CommonPanel->UpdateInfo();
}
