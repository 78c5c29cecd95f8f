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
#include <functional>
#include <string>

#include "core/IEscHandler.h"
#include "engine/Object.h"
#include "flow/Replay.h"
#include "flow/SceneRefs.h"
#include "flow/StageSession.h"
#include "stage/IPlayerHost.h"
#include "ui/IPanelHost.h"

class SceneMain : public eng::Component, public IPlayerHost, public IPanelHost, public IEscHandler {
 public:
  // The phase enumeration eStage comes with the panel host.

  static constexpr const char* ADStageKey = "ADStage";
  static constexpr int FailAchievementCount = 5;  // failures in a row that earn the "it's okay" award
  static constexpr int ReplayTapGraceSteps = 18;  // logic steps (0.3 s) of a playback no tap ends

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

  // Replays. The kept best run of a stage plays back from the result panel (the stage just
  // cleared) or the title (the latest stage up to the current one that has one), marked as a
  // replay: the player's presses do not reach the line, nothing is credited, saved or reported,
  // and the back key or a tap ends it; then the result or the title is back as it was.
  // The stage the title's button plays (-1: none).
  int TitleReplayStage() const;
  // Whether `stage` has a kept run that this version can play.
  bool HasReplay(int stage) const;
  void WatchReplay(int stage);
  // Plays `record` (a file given on the command line); false with the reason when it cannot.
  bool PlayReplay(const ReplayRecord& record, std::string* why = nullptr);
  bool ReplayPlaying() const { return m_Session.Replaying(); }
  // How the last playback ended: it reached the recorded clear with the recorded fingerprint.
  struct ReplayOutcome {
    bool done = false;     // a playback has ended
    bool cut = false;      // ended by the player before its end
    bool matched = false;
    int stage = -1;
    uint64_t digest = 0;   // the fingerprint at its end
    std::string result;    // "clear", "fail", "cut" (by the player) or "unfinished" (no clear came)
  };
  const ReplayOutcome& LastReplay() const { return m_LastReplay; }
  // The record of the playback going on or last ended (null before the first).
  const ReplayRecord* ReplayRecordPlayed() const { return m_LastReplay.done || ReplayPlaying() ? &m_Replay : nullptr; }
  // Called when a playback has ended (with the outcome), after the result or the title is back.
  std::function<void(const ReplayOutcome&)> onReplayEnded;

 protected:
  void Awake() override;
  void Start() override;
  // Keeps the run cleared in the frame before, and reads the pause key.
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
  // A playback ended: `result` says how; back where it came from.
  void EndReplay(const char* result);
  // The title's and the result's replay buttons show exactly when there is one to play.
  void ShowReplayButtons();
  void BindReplayControls();

  SceneRefs m_Refs;
  StageSession m_Session;
  bool m_bWired = false;
  // The cleared run is kept and the replay buttons shown in the first frame after the clear's.
  void KeepClearedRun();
  bool m_bClearFollowUp = false;
  bool m_bLabelsPrepared = false;  // the fixed texts of every label, set up after the first frame
  int64_t m_ClearFrame = 0;
  // The playback: its record, where it came from.
  ReplayRecord m_Replay;
  eStage m_ReplayFrom = eStage::title;
  ReplayOutcome m_LastReplay;
};
