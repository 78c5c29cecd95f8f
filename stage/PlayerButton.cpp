/*
 * Carries the play button's events to the player line and runs the press hint. OnPress stops them
 * while the lock is set, whereas Feed lies behind the lock, so a replay can still drive the line
 * through it. Show decides whether the hint appears, and the first event fed, even a release,
 * removes it.
 */
#include "stage/PlayerButton.h"

#include "core/UserInfo.h"
#include "engine/Draw.h"
#include "kit/Button.h"
#include "stage/Player.h"

void PlayerButton::Awake() {
  if (auto* b = gameObject().GetComponent<kit::Button>())
    if (!b->onPress) b->onPress = [this](bool isPressed) { OnPress(isPressed); };
}

void PlayerButton::Show() {
  if (bFirstTime) {
    setPos();
    bFirstTime = false;
  }
  const int stage = UserInfo::Manager ? UserInfo::Manager->NowStage : 0;
  if (stage > 1) {
    if (PressHelpBtn) PressHelpBtn->SetActive(false);
    bShowPressMe = false;
  } else {
    if (PressHelpBtn) PressHelpBtn->SetActive(true);
    bShowPressMe = true;
  }
  if (!gameObject().activeSelf()) gameObject().SetActive(true);
}

void PlayerButton::setPos() {
  if (!PressHelpBtn || !KeyPlayer) return;
  eng::Camera* world = eng::Camera::Main();
  eng::Camera* ui = eng::Camera::Interface();
  if (!world || !ui) return;
  // The viewport position links the two cameras, turning a world point into one in interface
  // space.
  const eng::Vec2 viewport = world->WorldToViewport(KeyPlayer->transform().position().xy());
  const eng::Vec2 p = ui->ViewportToWorld(viewport);
  PressHelpBtn->transform.SetPosition({p.x, p.y, 0});
}

void PlayerButton::OnPress(bool isPressed) {
  if (bLocked) {
    if (isPressed && onPressWhileLocked) onPressWhileLocked();
    return;
  }
  Feed(isPressed);
}

void PlayerButton::Feed(bool isPressed) {
  if (KeyPlayer) KeyPlayer->ButtonPress(isPressed);
  if (onFed) onFed(isPressed);
  if (bShowPressMe) {
    if (PressHelpBtn) PressHelpBtn->SetActive(false);
    bShowPressMe = false;
  }
}

void PlayerButton::OnDisable() {
  // Clears the latch as a release would, so the first press after the button returns counts.
  if (KeyPlayer) KeyPlayer->BtnInit = false;
}
