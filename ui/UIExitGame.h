#pragma once
// Asks whether to quit. It is not on the back-key stack: the main scene controller, the bottom of
// the stack, opens and closes it when the back key reaches it (no other panel open). While it is
// open play is paused.
#include "core/SceneWiring.h"
#include "ui/PanelInterface.h"

namespace kit {
class Button;
}

class UIExitGame : public PanelInterface {
 public:
  kit::Button* BtnCancel = nullptr;  // calls OnBtnHide
  kit::Button* BtnExit = nullptr;    // calls OnBtnExitGame
  // The references the scene's builder sets.
  template <class F>
  void ForEachRef(F&& f) const {
    f("BtnCancel", BtnCancel, RefNeed::Required);
    f("BtnExit", BtnExit, RefNeed::Required);
  }

  void Show(bool bTweenPlay) override;
  void Hide(bool bTweenPlay) override;
  // Open, or still shrinking on its way out.
  bool IsOpen() const;
  // The back key at the bottom of the stack: the click, then closes the panel when it is open and
  // opens it otherwise.
  void ToggleByBackKey();
  void OnBtnHide();
  // Ends the program.
  void OnBtnExitGame();

 protected:
  void Awake() override;
};
