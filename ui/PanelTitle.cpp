#include "ui/PanelTitle.h"

#include "core/UserInfo.h"
#include "ui/IPanelHost.h"
#include "ui/PanelInterface.h"
#include "ui/UiHelpers.h"

void PanelTitle::Awake() {
  BindButton(BtnPlay, [this] { OnBtnPlay(); });
  BindButton(BtnSetting, [this] { OnBtnSetting(); });
  BindButton(BtnAvatar, [this] { OnBtnShowAvatar(); });
  BindButton(BtnCollection, [this] { OnBtnShowCollection(); });
  BindButton(BtnStore, [this] { OnBtnStore(); });
}

void PanelTitle::Show() { gameObject().SetActive(true); }

void PanelTitle::Hide() { gameObject().SetActive(false); }

void PanelTitle::OnBtnPlay() {
  PlayClickSound();
  // The gem ticket. Without gems an interstitial pays for it with four gems; while the ad
  // manager's cool-down refuses one, play starts free of charge.
  if (UserInfo* user = UserInfo::Manager)
    user->PayGemTicket(TicketPrice, InterstitialGems, false, SaveMode::Now);
  SM->UpdateUserCoinGem();
  SM->GameStart();
}

void PanelTitle::OnBtnSetting() {
  PlayClickSound();
  SM->ShowOption();
}

void PanelTitle::OnBtnShowAvatar() { ClickAndShow(AvatarPanel); }

void PanelTitle::OnBtnShowCollection() { ClickAndShow(CollectPanel); }

void PanelTitle::OnBtnStore() { ClickAndShow(StorePanel); }
