/*
 * Shows and flips on/off settings held as flags in ProgramDefine. Opening registers the panel with
 * the back-key manager and copies the flags to the marks; the option buttons then share one
 * routine that stores the new value and updates flag and mark. Closing takes the panel off the
 * manager.
 */
#include "ui/UIOption.h"

#include "core/BackKeyScript.h"
#include "core/ProgramDefine.h"
#include "core/SmartPlayerPrefs.h"
#include "engine/Prefs.h"
#include "ui/UiHelpers.h"

void UIOption::Awake() {
  PanelInterface::Awake();
  BindButton(BtnSound, [this] { BGMOnOff(); });
  BindButton(BtnVibration, [this] { VibOnOff(); });
  BindButton(BtnAutoUse, [this] { AutoUseOnOff(); });
  BindButton(BtnClose, [this] { OnBtnHide(); });
}

void UIOption::Show(bool bTweenPlay) {
  if (auto* back = BackKeyScript::GetManager()) back->SetBack(&gameObject(), false);
  initSetting();
  PanelInterface::Show(bTweenPlay);
}

void UIOption::initSetting() {
  objBGMON->SetActive(ProgramDefine::OptionSound);
  objVibON->SetActive(ProgramDefine::OptionVibration);
  objAutoON->SetActive(ProgramDefine::OptionAutoUse);
}

void UIOption::Switch(bool& option, const char* key, eng::GameObject* mark) {
  PlayClickSound();
  // Written as the inverse because `option` still holds the old value here: from true, false is
  // stored, then the flag turns false and the mark hides.
  SmartPlayerPrefs::SetBool(key, !option);
  eng::Prefs::Save();
  option = !option;
  mark->SetActive(option);
}

void UIOption::BGMOnOff() { Switch(ProgramDefine::OptionSound, SoundKey, objBGMON); }

void UIOption::VibOnOff() { Switch(ProgramDefine::OptionVibration, VibrationKey, objVibON); }

void UIOption::AutoUseOnOff() { Switch(ProgramDefine::OptionAutoUse, AutoUseKey, objAutoON); }

void UIOption::Hide(bool bTweenPlay) {
  if (auto* back = BackKeyScript::GetManager()) back->Remove(&gameObject());
  PanelInterface::Hide(bTweenPlay);
}

void UIOption::OnBtnHide() {
  PlayClickSound();
  Hide(true);
}

void UIOption::OnEscFunc() { OnBtnHide(); }
