#pragma once
// The home screen with the play button, the settings button and the doors to the avatars, the
// album and the store. Starting a stage costs one gem; a
// player without gems is shown an interstitial and given four gems for it, or starts free of
// charge while the ad manager's cool-down refuses one. The settings button opens the main scene
// controller's options panel.
#include "core/SceneWiring.h"
#include "engine/Object.h"

namespace kit {
class Button;
}
class IPanelHost;
class PanelInterface;

class PanelTitle : public eng::Component {
 public:
  static constexpr int TicketPrice = 1;
  static constexpr int InterstitialGems = 4;  // given for the interstitial shown instead of the ticket

  IPanelHost* SM = nullptr;              // set by the main scene controller
  kit::Button* BtnPlay = nullptr;       // calls OnBtnPlay
  kit::Button* BtnSetting = nullptr;    // calls OnBtnSetting
  kit::Button* BtnAvatar = nullptr;     // calls OnBtnShowAvatar
  kit::Button* BtnCollection = nullptr; // calls OnBtnShowCollection
  kit::Button* BtnStore = nullptr;      // calls OnBtnStore
  PanelInterface* AvatarPanel = nullptr;   // the panels those three open
  PanelInterface* CollectPanel = nullptr;
  PanelInterface* StorePanel = nullptr;
  // The references the scene's builder sets (the host comes from the main scene controller).
  template <class F>
  void ForEachRef(F&& f) const {
    f("BtnPlay", BtnPlay, RefNeed::Required);
    f("BtnSetting", BtnSetting, RefNeed::Required);
    // The doors of the meta-game's panels.
    f("BtnAvatar", BtnAvatar, RefNeed::Optional);
    f("BtnCollection", BtnCollection, RefNeed::Optional);
    f("BtnStore", BtnStore, RefNeed::Optional);
    f("AvatarPanel", AvatarPanel, RefNeed::Required);
    f("CollectPanel", CollectPanel, RefNeed::Required);
    f("StorePanel", StorePanel, RefNeed::Required);
  }

  void Show();
  void Hide();
  void OnBtnPlay();
  // The click, then the options panel grows in.
  void OnBtnSetting();
  // The click, then the avatar panel, the album or the store grows in.
  void OnBtnShowAvatar();
  void OnBtnShowCollection();
  void OnBtnStore();

 protected:
  void Awake() override;
};
