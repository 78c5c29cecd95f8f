#include "ui/PanelFail.h"

#include "core/BackKeyScript.h"
#include "core/GlobalTextScript.h"
#include "core/LangManager.h"
#include "core/ProgramDefine.h"
#include "core/UserInfo.h"
#include "engine/Device.h"
#include "kit/Label.h"
#include "ui/IPanelHost.h"
#include "ui/UiHelpers.h"

void PanelFail::Awake() {
  PanelInterface::Awake();
  BindButton(BtnContinue, [this] { GameContinue(); });
  BindButton(BtnRetry, [this] { OnBtnGameRestart(); });
  BindButton(BtnHome, [this] { OnBtnGoHome(); });
}

void PanelFail::Show(bool /*bTweenPlay*/) {
  Heading->TextID = static_cast<int>(bTimeOver ? eStringIndex::FailTimeOver : eStringIndex::Fail);
  Heading->OnSetTextLabel(Heading->gameObject().GetComponent<kit::Label>());
  IconHit->SetActive(!bTimeOver);
  IconTimeOver->SetActive(bTimeOver);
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

// The back key goes home as the home button does. Only closing the panel would leave the stage
// failed with nothing to tap but the header's menu, and the ticket paid for it lost.
void PanelFail::OnEscFunc() { OnBtnGoHome(); }

void PanelFail::Pay(int price, int noGemReward, int& count, int& stage) {
  UserInfo* user = UserInfo::Manager;
  if (!user) return;
  // Short of gems, the player watches a forced interstitial and is given gems for it.
  if (user->PayGemTicket(price, noGemReward, true, SaveMode::Now) == eTicketPaid::Gems) {
    if (user->NowStage == stage) {
      ++count;
    } else {
      count = 1;
      stage = user->NowStage;
    }
    // Every second paid use in a row on one stage also shows an interstitial.
    if (count >= 2 && ShowInterstitial(true)) count = 0;
  }
}

void PanelFail::GameContinue() {
  PlayClickSound();
  Pay(ContinuePrice, ContinueAdGems, ContinueCount, ContinueStage);
  SM->UpdateUserCoinGem();
  SM->GameContinue();
}

void PanelFail::OnBtnGameRestart() {
  PlayClickSound();
  Pay(RestartPrice, RestartAdGems, ReTryContinueCount, ReTryStage);
  SM->UpdateUserCoinGem();
  SM->GameRestart();
}

void PanelFail::OnBtnGoHome() {
  PlayClickSound();
  SM->GoHome();
}

void PanelFail::RewardedVideoFinished(bool isOK) {
  if (!gameObject().activeSelf()) return;
  if (isOK)
    SM->GameContinue();
  else
    SM->GoHome();
}
