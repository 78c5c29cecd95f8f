/*
 * Opens and closes a panel by switching its object on and off, going through the grow or shrink
 * tween when one is wanted and found.
 */
#include "ui/PanelInterface.h"

#include "ui/GrowShrinkTween.h"

void PanelInterface::Awake() { FindTween(); }

void PanelInterface::FindTween() {
  if (m_bTweenLooked) return;
  m_bTweenLooked = true;
  if (!TweenObj) TweenObj = gameObject().GetComponentInChildren<GrowShrinkTween>(true);
}

void PanelInterface::Show(bool bTweenPlay) {
  if (gameObject().activeSelf()) return;
  FindTween();
  if (!bTweenPlay || !TweenObj) {
    ShowNormal();
    return;
  }
  // Activated before the tween so the growing is visible; ShowNormal activates again at the end,
  // which gives overrides their moment.
  gameObject().SetActive(true);
  TweenObj->Show([this] { ShowNormal(); });
}

void PanelInterface::ShowNormal() { gameObject().SetActive(true); }

void PanelInterface::Hide(bool bTweenPlay) {
  if (!gameObject().activeSelf()) return;
  FindTween();
  if (!bTweenPlay || !TweenObj) {
    HideNormal();
    return;
  }
  TweenObj->Hide([this] { HideNormal(); });
}

void PanelInterface::HideNormal() { gameObject().SetActive(false); }
