#include "ui/PanelTitle.h"

#include "core/UserInfo.h"
#include "flow/SceneMain.h"
#include "ui/UIOption.h"
#include "ui/UiHelpers.h"

void PanelTitle::Awake() {
  BindButton(BtnPlay, [this] { OnBtnPlay(); });
  BindButton(BtnSetting, [this] { OnBtnSetting(); });
}

void PanelTitle::Show() { gameObject().SetActive(true); }

void PanelTitle::Hide() { gameObject().SetActive(false); }

void PanelTitle::OnBtnPlay() {
  PlayClickSound();
  // The gem ticket. Without gems the stage would be paid by an interstitial; until the ad
  // manager exists that counts as refused, and play starts free of charge.
  if (UserInfo* user = UserInfo::Manager; user && user->GemCount >= 1) user->GemCount -= 1;
  if (SM) {
    SM->UpdateUserCoinGem();
    SM->GameStart();
  }
}

void PanelTitle::OnBtnSetting() {
  PlayClickSound();
  if (SM && SM->OptionPanel) SM->OptionPanel->Show(true);
}
