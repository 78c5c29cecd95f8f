#pragma once
// The conductor of the main scene. On creation it brings up the global managers and the stage
// objects; when the scene starts it wires the panels and gameplay objects to each other and loads
// the profile's stage behind the title. Then it runs the cycle of a stage: title -> play -> fail
// or clear -> continue, retry, next stage or home. It is the one receiver of the three gameplay
// notifications (enemy hit, stage clear, time over), decides the stars of a clear, reports the
// achievements of clears and failures, keeps the interstitial cadence ("ADStage") and signs in to
// the game service when the scene starts. It is the bottom of the back-key stack.
//
// Its references come in one record (SceneRefs), handed over once by the scene's builder (Wire);
// the stage itself is loaded, started and credited by the stage session (StageSession), the same
// one the headless game plays with, while this controller shows and hides the panels around it.
#include <string>

#include "core/IEscHandler.h"
#include "engine/Object.h"
#include "flow/SceneRefs.h"
#include "flow/StageSession.h"
#include "stage/IPlayerHost.h"
#include "ui/IPanelHost.h"

class SceneMain : public eng::Component, public IPlayerHost, public IPanelHost, public IEscHandler {
 public:
  // The phase enumeration eStage comes with the panel host.

  static constexpr const char* ADStageKey = "ADStage";
  static constexpr int FailAchievementCount = 5;  // failures in a row that earn the "it's okay" award

  static inline SceneMain* Manager = nullptr;

  ~SceneMain() override;

  // Takes the scene's references, once, before the scene wakes. When a required one is missing it
  // writes "missing scene reference: NAME" for each and switches itself off, so that the scene
  // never starts; false then.
  bool Wire(const SceneRefs& refs);
  const SceneRefs& refs() const { return m_Refs; }
  StageSession& session() { return m_Session; }

  int ShowADCount = 5;  // stages between two interstitials
  eStage m_Stage = eStage::title;
  int NextADStage = 6;  // first stage index at which an interstitial may come again
  int FailContinueCount = 0;  // failures since the last clear

  void NotifyEnemyHit();
  void NotifyStageClear();
  void NofityTimeOver();
  bool ShowAD();
  void GameStart() override;
  void GameRestart() override;
  void GameContinue() override;
  void NextStage() override;
  void GoHome() override;
  void ShowOption() override;
  eStage Phase() const override { return m_Stage; }
  void OnEscFunc() override;
  void UpdateUserCoinGem() override;
  void UpdateUserItem() override;
  // The pause key (P on the desktop, or the window losing its focus): the pause panel opens as the
  // header's pause button opens it, but only during play with nothing else up (no panel on the
  // back-key stack, no exit question, no ad card or other screen over the button). False when it
  // did not open.
  bool PauseByKey();

 protected:
  void Awake() override;
  void Start() override;
  // Reads the pause key.
  void Update() override;
  void OnDestroy() override;

 private:
  // The fail panel comes up, saying whether the time ran out (`timeOver`) or an arc was touched.
  void Fail(const char* logPrefix, bool timeOver);
  // Unlock / one step of an achievement at the game service (dropped while not signed in).
  static void Achieve(const std::string& achievementID);
  static void Step(const std::string& achievementID, int totalsteps);
  // A failure or a clear ends play: the pause panel closes if it is open and the header's pause
  // button goes until play resumes, so the pause panel's continue can never stand in for the fail
  // panel's paid continue nor resume a cleared stage.
  void PlayStopped();
  void ShowPauseButton(bool bShow);
  // The profile's stage index (0 without a profile).
  static int ProfileStage();
  void Unsubscribe();

  SceneRefs m_Refs;
  StageSession m_Session;
  bool m_bWired = false;
};
