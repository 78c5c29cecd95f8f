#pragma once
// Stops play: while it is open the HUD's timers stand still (ProgramDefine::bGamePause). It shows
// the stage number and offers continue, home, the avatars and the collection; the back key closes
// it and play goes on. Opened by the header's pause button; a plain panel that shows and hides at
// once.
#include "core/IEscHandler.h"
#include "core/SceneWiring.h"
#include "engine/Object.h"

namespace kit {
class Button;
class Label;
}  // namespace kit
class PanelInterface;
class IPanelHost;

class PanelPause : public eng::Component, public IEscHandler {
 public:
  IPanelHost* SM = nullptr;             // set by the main scene controller
  kit::Label* lblLevelNum = nullptr;   // the stage number, "007" for stage index 6
  PanelInterface* AvatarPanel = nullptr;   // opened by OnBtnShowAvatar
  PanelInterface* CollectPanel = nullptr;  // opened by OnBtnShowCollect
  kit::Button* BtnContinue = nullptr;  // calls OnBtnGameContinue
  kit::Button* BtnHome = nullptr;      // calls OnBtnGoHome
  kit::Button* BtnAvatar = nullptr;    // calls OnBtnShowAvatar
  kit::Button* BtnCollect = nullptr;   // calls OnBtnShowCollect
  // The references the scene's builder sets (the host comes from the main scene controller).
  template <class F>
  void ForEachRef(F&& f) const {
    f("lblLevelNum", lblLevelNum, RefNeed::Required);
    f("BtnContinue", BtnContinue, RefNeed::Required);
    f("BtnHome", BtnHome, RefNeed::Required);
    f("BtnAvatar", BtnAvatar, RefNeed::Optional);
    f("BtnCollect", BtnCollect, RefNeed::Optional);
    f("AvatarPanel", AvatarPanel, RefNeed::Required);
    f("CollectPanel", CollectPanel, RefNeed::Required);
  }

  // Registers with the back-key stack, pauses and shows the profile's stage number.
  void Show();
  // Leaves the back-key stack and resumes; also called by the main scene controller whenever
  // play starts, restarts, continues, moves on or goes home.
  void Hide();
  void OnBtnGameContinue();
  void OnBtnGoHome();
  void OnBtnShowAvatar();
  void OnBtnShowCollect();
  void OnEscFunc() override;

 protected:
  void Awake() override;
};
