#pragma once
// A pop-up panel that the back key closes: its object is on the back-key stack while it is shown
// (put there before the panel shows, taken off before it hides), and the back key and its close
// button close it with the click. Panels with more to do on showing or closing override Show,
// Hide or OnBtnHide and call these.
#include "core/IEscHandler.h"
#include "ui/PanelInterface.h"

class BackKeyPanel : public PanelInterface, public IEscHandler {
 public:
  void Show(bool bTweenPlay) override;
  void Hide(bool bTweenPlay) override;
  // The click, then the panel shrinks away.
  virtual void OnBtnHide();
  void OnEscFunc() override { OnBtnHide(); }
};
