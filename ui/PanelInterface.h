#pragma once
// The base of the pop-up panels: a panel is visible exactly when its object is active. Show and
// Hide either act at once or run the panel's GrowShrinkTween, which grows the panel in and calls
// ShowNormal at the end, or shrinks it and calls HideNormal at the end. A panel without a tween
// always shows and hides at once.
//
// A panel that the back key may close registers its object with the back-key stack in its Show
// (SetBack(own object, false)) before the base Show, and removes it in its Hide before the base
// Hide; it answers the back key through IEscHandler::OnEscFunc.
#include "engine/Object.h"

class GrowShrinkTween;

class PanelInterface : public eng::Component {
 public:
  GrowShrinkTween* TweenObj = nullptr;  // scene-set, else the first one on the panel or below it

  // Does nothing when the panel is already shown. Grows it in when asked and a tween exists,
  // else ShowNormal at once.
  virtual void Show(bool bTweenPlay);
  // Activates the panel's object; also the end of the grow, so an override runs once the panel
  // is fully open.
  virtual void ShowNormal();
  // Does nothing when the panel is already hidden. Shrinks it out when asked and a tween exists,
  // else HideNormal at once.
  virtual void Hide(bool bTweenPlay);
  // Deactivates the panel's object.
  virtual void HideNormal();

 protected:
  void Awake() override;

 private:
  // Looks for the tween once; Show asks too, for a panel whose object has never been active.
  void FindTween();
  bool m_bTweenLooked = false;
};
