#pragma once
// The request for a rating, once in a profile's life: asked at the next-stage press from the
// fifth stage (index 4) on. Rating opens the game's store page (the setting "rating.store_link")
// through the device; declining or the back key only closes it. The plain preference "rating"
// marks that the player has been asked.
#include "core/IEscHandler.h"
#include "core/SceneWiring.h"
#include "ui/PanelInterface.h"

namespace kit {
class Button;
}

class PanelRating : public PanelInterface, public IEscHandler {
 public:
  static constexpr int ShowRatingCount = 4;
  static constexpr const char* RatingKey = "rating";
  static constexpr const char* StoreLinkSetting = "rating.store_link";

  kit::Button* BtnRate = nullptr;   // calls OnBtnGoRating
  kit::Button* BtnLater = nullptr;  // calls OnBtnHide
  // The references the scene's builder sets.
  template <class F>
  void ForEachRef(F&& f) const {
    f("BtnRate", BtnRate, RefNeed::Required);
    f("BtnLater", BtnLater, RefNeed::Required);
  }
  bool bInit = false;
  bool bOpened = false;

  // Whether to ask now; true also records that the player has been asked.
  bool IsOpen();
  void Show(bool bTweenPlay) override;
  void Hide(bool bTweenPlay) override;
  void OnBtnHide();
  void OnBtnGoRating();
  void OnEscFunc() override;

 protected:
  void Awake() override;
};
