#pragma once
// Shown when a stage fails (an enemy arc touched the line, or the time ran out). After one second
// it offers: continue where the stage stopped (3 gems), restart it (1 gem) or go home. Every second
// paid use in a row on one stage also shows an interstitial; a player short of gems watches one
// and is given gems for it (2 for a continue, 4 for a restart). A failure ends the running score
// streak. While it waits, the back key is ignored; once it is open, the back key goes home.
// Its heading says why: "Failed" after an arc, "Time's up" when the stage's time ran out.
#include "core/IEscHandler.h"
#include "core/SceneWiring.h"
#include "ui/PanelInterface.h"

namespace kit {
class Button;
}
class GlobalTextScript;
class IPanelHost;

class PanelFail : public PanelInterface, public IEscHandler {
 public:
  static constexpr int ContinuePrice = 3;
  static constexpr int RestartPrice = 1;
  static constexpr int ContinueAdGems = 2;  // given for the interstitial shown instead of the price
  static constexpr int RestartAdGems = 4;
  static constexpr float ShowDelay = 1.0f;

  IPanelHost* SM = nullptr;  // set by the main scene controller
  kit::Button* BtnContinue = nullptr;  // calls GameContinue
  kit::Button* BtnRetry = nullptr;     // calls OnBtnGameRestart
  kit::Button* BtnHome = nullptr;      // calls OnBtnGoHome
  GlobalTextScript* Heading = nullptr;  // "Failed" or "Time's up"
  eng::GameObject* IconHit = nullptr;       // the ring an arc broke
  eng::GameObject* IconTimeOver = nullptr;  // the clock run down
  // The references the scene's builder sets (the host comes from the main scene controller).
  template <class F>
  void ForEachRef(F&& f) const {
    f("BtnContinue", BtnContinue, RefNeed::Required);
    f("BtnRetry", BtnRetry, RefNeed::Required);
    f("BtnHome", BtnHome, RefNeed::Required);
    f("Heading", Heading, RefNeed::Required);
    f("IconHit", IconHit, RefNeed::Required);
    f("IconTimeOver", IconTimeOver, RefNeed::Required);
  }
  // Why the stage failed, set by the controller before it shows the panel: the time ran out
  // (true) or an arc was touched.
  bool bTimeOver = false;
  // Paid continues / restarts in a row on one stage index; kept for the run only.
  int ContinueCount = 0;
  int ContinueStage = 0;
  int ReTryContinueCount = 0;
  int ReTryStage = 0;

  // Starts the one-second wait; the panel itself opens in ShowReal.
  void Show(bool bTweenPlay) override;
  void ShowReal();
  void Hide(bool bTweenPlay) override;
  void OnEscFunc() override;
  void GameContinue();
  void OnBtnGameRestart();
  void OnBtnGoHome();
  // A continue paid by a rewarded video: true goes on, false goes home.
  void RewardedVideoFinished(bool isOK);

 protected:
  void Awake() override;

 private:
  // Takes the price if the player has it and counts the paid use on the stage (every second one
  // asks for a forced interstitial); without it a forced interstitial pays `noGemReward` gems.
  static void Pay(int price, int noGemReward, int& count, int& stage);
};
