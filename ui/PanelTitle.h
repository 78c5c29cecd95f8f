#pragma once
// The home screen with the play button and the settings button. Starting a stage costs one gem; a
// player without gems is shown an interstitial and given four gems for it, or starts free of
// charge while the ad manager's cool-down refuses one. The settings button opens the main scene
// controller's options panel.
#include "engine/Object.h"

namespace kit {
class Button;
}
class IPanelHost;

class PanelTitle : public eng::Component {
 public:
  static constexpr int TicketPrice = 1;
  static constexpr int InterstitialGems = 4;  // given for the interstitial shown instead of the ticket

  IPanelHost* SM = nullptr;              // set by the main scene controller
  kit::Button* BtnPlay = nullptr;       // calls OnBtnPlay
  kit::Button* BtnSetting = nullptr;    // calls OnBtnSetting

  void Show();
  void Hide();
  void OnBtnPlay();
  // The click, then the options panel grows in.
  void OnBtnSetting();

 protected:
  void Awake() override;
};
