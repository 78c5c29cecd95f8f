#pragma once
// The three options: sound, vibration and automatic use of items. Each switch takes effect at
// once and is saved at once through the hashed preference store, under the keys that
// ProgramDefine::Init reads at start-up. The back key and the close button close the panel.
#include "core/IEscHandler.h"
#include "core/SceneWiring.h"
#include "ui/PanelInterface.h"

namespace kit {
class Button;
}

class UIOption : public PanelInterface, public IEscHandler {
 public:
  static constexpr const char* SoundKey = "sound";
  static constexpr const char* VibrationKey = "vibration";
  static constexpr const char* AutoUseKey = "autouse";

  // Marks shown while each option is on.
  eng::GameObject* objBGMON = nullptr;
  eng::GameObject* objVibON = nullptr;
  eng::GameObject* objAutoON = nullptr;
  kit::Button* BtnSound = nullptr;      // calls BGMOnOff
  kit::Button* BtnVibration = nullptr;  // calls VibOnOff
  kit::Button* BtnAutoUse = nullptr;    // calls AutoUseOnOff
  kit::Button* BtnClose = nullptr;      // calls OnBtnHide
  // The references the scene's builder sets.
  template <class F>
  void ForEachRef(F&& f) const {
    f("objBGMON", objBGMON, RefNeed::Required);
    f("objVibON", objVibON, RefNeed::Required);
    f("objAutoON", objAutoON, RefNeed::Required);
    f("BtnSound", BtnSound, RefNeed::Required);
    f("BtnVibration", BtnVibration, RefNeed::Required);
    f("BtnAutoUse", BtnAutoUse, RefNeed::Required);
    f("BtnClose", BtnClose, RefNeed::Required);
  }

  void Show(bool bTweenPlay) override;
  void Hide(bool bTweenPlay) override;
  // The click comes first, so it is heard when sound goes off and not when it comes on.
  void BGMOnOff();
  void VibOnOff();
  void AutoUseOnOff();
  void OnBtnHide();
  void OnEscFunc() override;

 protected:
  void Awake() override;

 private:
  void initSetting();
  static void Switch(bool& option, const char* key, eng::GameObject* mark);
};
