#include "ui/PanelFail.h"

#include "core/BackKeyScript.h"
#include "core/ProgramDefine.h"
#include "core/UserInfo.h"
#include "engine/Device.h"
#include "flow/SceneMain.h"
#include "ui/UiHelpers.h"

void PanelFail::Awake() {
  PanelInterface::Awake();
  BindButton(BtnContinue, [this] { GameContinue(); });
  BindButton(BtnRetry, [this] { OnBtnGameRestart(); });
  BindButton(BtnHome, [this] { OnBtnGoHome(); });
}

void PanelFail::Show(bool /*bTweenPlay*/) {
  if (auto* back = BackKeyScript::GetManager()) back->SetBack(&gameObject(), false);
  PlayUiSound(eSound::failed);
  ProgramDefine::InputEnable = false;
  if (UserInfo::Manager) UserInfo::Manager->MyScore = 0;
  Invoke(&PanelFail::ShowReal, ShowDelay, "ShowReal");
  if (ProgramDefine::OptionVibration) eng::Device::Vibrate();
}

void PanelFail::ShowReal() {
  ProgramDefine::InputEnable = true;
  PanelInterface::Show(true);
}

void PanelFail::Hide(bool bTweenPlay) {
  if (auto* back = BackKeyScript::GetManager()) back->Remove(&gameObject());
  // Closed while still waiting: it must not open later, and the back key works again.
  if (IsInvoking("ShowReal")) {
    CancelInvoke("ShowReal");
    ProgramDefine::InputEnable = true;
  }
  PanelInterface::Hide(bTweenPlay);
}

void PanelFail::OnEscFunc() { Hide(true); }

void PanelFail::Pay(int price, int& count, int& stage) {
  UserInfo* user = UserInfo::Manager;
  if (!user) return;
  if (user->GemCount >= price) {
    user->GemCount -= price;
    if (user->NowStage == stage) {
      ++count;
    } else {
      count = 1;
      stage = user->NowStage;
    }
    // Every second paid use in a row asks for an interstitial, which sets the count back to 0
    // once shown; that request comes with the ad manager.
  }
  // Short of gems the player would watch an interstitial and be given gems for it; until the ad
  // manager exists that counts as refused and the player goes on without paying.
}

void PanelFail::GameContinue() {
  PlayClickSound();
  Pay(ContinuePrice, ContinueCount, ContinueStage);
  if (SM) {
    SM->UpdateUserCoinGem();
    SM->GameContinue();
  }
}

void PanelFail::OnBtnGameRestart() {
  PlayClickSound();
  Pay(RestartPrice, ReTryContinueCount, ReTryStage);
  if (SM) {
    SM->UpdateUserCoinGem();
    SM->GameRestart();
  }
}

void PanelFail::OnBtnGoHome() {
  PlayClickSound();
  if (SM) SM->GoHome();
}

void PanelFail::RewardedVideoFinished(bool isOK) {
  if (!gameObject().activeSelf() || !SM) return;
  if (isOK)
    SM->GameContinue();
  else
    SM->GoHome();
}
