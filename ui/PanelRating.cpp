/*
 * Decides whether to ask for a rating and handles the answer. IsOpen must be called before Show,
 * since Show itself checks nothing. Both buttons and the back key go through OnBtnHide, so each
 * answer closes the panel the same way.
 */
#include "ui/PanelRating.h"

#include <string>

#include "core/BackKeyScript.h"
#include "core/UserInfo.h"
#include "engine/Device.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Settings.h"
#include "ui/UiHelpers.h"

void PanelRating::Awake() {
  PanelInterface::Awake();
  BindButton(BtnRate, [this] { OnBtnGoRating(); });
  BindButton(BtnLater, [this] { OnBtnHide(); });
}

bool PanelRating::IsOpen() {
  // The preference is read once; later calls answer from bOpened.
  if (!bInit) {
    bInit = true;
    bOpened = eng::Prefs::HasKey(RatingKey);
  }
  if (bOpened) return false;
  const int stage = UserInfo::Manager ? UserInfo::Manager->NowStage : 0;
  // Nothing is recorded here, so a stage index of 3 says no and 4 can still ask.
  if (stage < ShowRatingCount) return false;
  bOpened = true;
  // Saved before the panel shows, so closing the game at the prompt still counts as asked.
  eng::Prefs::SetInt(RatingKey, 1);
  eng::Prefs::Save();
  return true;
}

void PanelRating::Show(bool bTweenPlay) {
  if (auto* back = BackKeyScript::GetManager()) back->SetBack(&gameObject(), false);
  PanelInterface::Show(bTweenPlay);
}

void PanelRating::Hide(bool bTweenPlay) {
  if (auto* back = BackKeyScript::GetManager()) back->Remove(&gameObject());
  PanelInterface::Hide(bTweenPlay);
}

void PanelRating::OnBtnHide() {
  PlayClickSound();
  Hide(true);
}

void PanelRating::OnBtnGoRating() {
  OnBtnHide();
  // The device opens it as it can; nothing comes back.
  const std::string link = eng::Settings::GetString(StoreLinkSetting, "");
  if (link.empty()) {
    eng::Log::Warning("rating: no store link set");
    return;
  }
  eng::Device::OpenURL(link);
}

void PanelRating::OnEscFunc() { OnBtnHide(); }
