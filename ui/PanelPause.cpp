/*
 * Runs the pause screen: opening it sets the global pause flag and takes the back key, closing it
 * undoes both. Continue and home only pass the press to the host, while the back key closes the
 * panel here directly.
 */
#include "ui/PanelPause.h"

#include <cstdio>

#include "core/BackKeyScript.h"
#include "core/ProgramDefine.h"
#include "core/UserInfo.h"
#include "kit/Label.h"
#include "ui/IPanelHost.h"
#include "ui/PanelInterface.h"
#include "ui/UiHelpers.h"

void PanelPause::Awake() {
  BindButton(BtnContinue, [this] { OnBtnGameContinue(); });
  BindButton(BtnHome, [this] { OnBtnGoHome(); });
  BindButton(BtnAvatar, [this] { OnBtnShowAvatar(); });
  BindButton(BtnCollect, [this] { OnBtnShowCollect(); });
}

void PanelPause::Show() {
  if (auto* back = BackKeyScript::GetManager()) back->SetBack(&gameObject(), false);
  ProgramDefine::bGamePause = true;
  gameObject().SetActive(true);
  // NowStage counts from 0 and the label from 1, padded to three digits: index 6 gives "007",
  // index 999 gives "1000". Without a profile it shows "001".
  const int stage = UserInfo::Manager ? UserInfo::Manager->NowStage : 0;
  char buf[16];
  const int n = std::snprintf(buf, sizeof buf, "%03d", stage + 1);
  lblLevelNum->SetText(std::string_view(buf, n > 0 ? static_cast<size_t>(n) : 0));
}

void PanelPause::Hide() {
  if (auto* back = BackKeyScript::GetManager()) back->Remove(&gameObject());
  // Cleared without checking who set it.
  ProgramDefine::bGamePause = false;
  gameObject().SetActive(false);
}

void PanelPause::OnBtnGameContinue() {
  PlayClickSound();
  SM->GameContinue();
}

void PanelPause::OnBtnGoHome() {
  PlayClickSound();
  SM->GoHome();
}

void PanelPause::OnBtnShowAvatar() { ClickAndShow(AvatarPanel); }

void PanelPause::OnBtnShowCollect() { ClickAndShow(CollectPanel); }

void PanelPause::OnEscFunc() {
  PlayClickSound();
  Hide();
}
