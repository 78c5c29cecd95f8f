#pragma once
// The home screen with the play button. Starting a stage costs one gem; a player without gems
// starts free of charge.
#include "engine/Object.h"

namespace kit {
class Button;
}
class SceneMain;

class PanelTitle : public eng::Component {
 public:
  SceneMain* SM = nullptr;              // set by the main scene controller
  kit::Button* BtnPlay = nullptr;       // calls OnBtnPlay

  void Show();
  void Hide();
  void OnBtnPlay();

 protected:
  void Awake() override;
};
