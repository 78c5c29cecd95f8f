/*
 * Turns an avatar entry's state into its look and moves that state one step per call. Setting
 * draws from m_MyStatus without changing it, so the state and Price must be filled in first.
 * BuyOrUseAvatar changes the state and refreshes the look through the same two helpers, so it
 * needs no Setting call afterwards.
 */
#include "ui/AvatarItem.h"

#include <string>

#include "core/LangManager.h"
#include "core/UserInfo.h"
#include "kit/Label.h"
#include "core/GameReports.h"

namespace {
bool OnProfile(int id) { return id >= 0 && id < UserInfo::AvatarMax; }
}  // namespace

void AvatarItem::ShowOwned(bool owned) {
  if (objHasItem) objHasItem->SetActive(owned);
  if (objNonhasItem) objNonhasItem->SetActive(!owned);
}

void AvatarItem::SetUseText(bool inUse) {
  if (lblUse) lblUse->SetText(LangManager::GetString(inUse ? eStringIndex::Using : eStringIndex::Use));
  if (objUseLook) objUseLook->SetActive(!inUse);
  if (objInUseLook) objInUseLook->SetActive(inUse);
}

void AvatarItem::Setting() {
  switch (m_MyStatus) {
    case eStatus::Lock:
      if (lblPrice) lblPrice->SetText(std::to_string(Price));
      ShowOwned(false);
      break;
    case eStatus::UnUse:
    case eStatus::Use:
      SetUseText(m_MyStatus == eStatus::Use);
      ShowOwned(true);
      break;
  }
}

bool AvatarItem::BuyOrUseAvatar() {
  UserInfo* user = UserInfo::Manager;
  // Guarantees the non-null user that the Lock case dereferences; an ID still at its initial -1 is
  // refused here too.
  if (m_MyStatus == eStatus::Lock && (!user || !OnProfile(ID) || !user->CanAfford(m_eMoney, Price))) return false;
  switch (m_MyStatus) {
    case eStatus::Use:
      // Another avatar has been chosen: this one is let go.
      m_MyStatus = eStatus::UnUse;
      SetUseText(false);
      break;
    case eStatus::UnUse:
      m_MyStatus = eStatus::Use;
      if (user) user->MineObjectID = ID;
      SetUseText(true);
      GameReports().AvatarUse(ID);
      break;
    case eStatus::Lock:
      // A purchase: the price is paid and the avatar owned and chosen, saved together.
      if (!user->BuyAvatar(ID, m_eMoney, Price)) return false;
      // Set only after BuyAvatar succeeds, so a refused purchase leaves the entry locked.
      m_MyStatus = eStatus::Use;
      SetUseText(true);
      GameReports().AvatarUse(ID);
      break;
  }
  // Matters after a purchase, when the price look must give way to the owned one.
  ShowOwned(true);
  return true;
}
