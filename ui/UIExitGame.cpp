/*
 * Keeps play paused while the quit prompt is up: Show and Hide set and clear the shared pause flag
 * before handing over to the base panel.
 */
#include "ui/UIExitGame.h"

#include "core/ProgramDefine.h"
#include "engine/Device.h"
#include "ui/UiHelpers.h"

void UIExitGame::Awake() {
  PanelInterface::Awake();
  BindButton(BtnCancel, [this] { OnBtnHide(); });
  BindButton(BtnExit, [this] { OnBtnExitGame(); });
}

void UIExitGame::Show(bool bTweenPlay) {
  ProgramDefine::bGamePause = true;
  PanelInterface::Show(bTweenPlay);
}

void UIExitGame::Hide(bool bTweenPlay) {
  ProgramDefine::bGamePause = false;
  PanelInterface::Hide(bTweenPlay);
}

bool UIExitGame::IsOpen() const { return gameObject().activeSelf(); }

void UIExitGame::ToggleByBackKey() {
  PlayClickSound();
  // A press while the panel is still shrinking counts as open, so it hides again.
  if (IsOpen())
    Hide(true);
  else
    Show(true);
}

void UIExitGame::OnBtnHide() {
  PlayClickSound();
  Hide(true);
}

void UIExitGame::OnBtnExitGame() {
  PlayClickSound();
  eng::Device::Quit();
}
