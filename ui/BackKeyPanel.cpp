/*
 * Registers the panel's object with BackKeyScript on Show and removes the same object on Hide;
 * without a manager the panel just shows and hides.
 */
#include "ui/BackKeyPanel.h"

#include "core/BackKeyScript.h"
#include "ui/UiHelpers.h"

void BackKeyPanel::Show(bool bTweenPlay) {
  if (auto* back = BackKeyScript::GetManager()) back->SetBack(&gameObject(), false);
  PanelInterface::Show(bTweenPlay);
}

void BackKeyPanel::Hide(bool bTweenPlay) {
  if (auto* back = BackKeyScript::GetManager()) back->Remove(&gameObject());
  PanelInterface::Hide(bTweenPlay);
}

void BackKeyPanel::OnBtnHide() {
  PlayClickSound();
  Hide(true);
}
