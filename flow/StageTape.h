#pragma once
// The tape of a stage's run. While a stage is played from its start it records the play button
// per logic step, with the play stream as the stage was laid out and as play began; at the clear
// the run becomes a replay (flow/Replay.h) unless something its log cannot tell touched it:
// a pause or another halting panel, an item in force at the start, the gift box opened, a
// continue. Items used are taps in the log ("hud.item0".."hud.item3"), items renewed by the
// automatic use as well ("renew.item0", "renew.item1"), in the step they happened.
// While a kept run plays back it feeds the run's presses and items in the same steps, and the
// player's own presses do not reach the line.
//
// Steps are counted from the first frame whose updates run with play going (the frame in which,
// or before which, play began): a press that came in a frame's input is fed in that frame's input.
// A step in which play's time stood still (an interstitial over play) is written with a step of
// 0, and a playback stands still in it as well.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/SceneWiring.h"
#include "engine/Object.h"
#include "flow/Replay.h"

namespace kit {
class Button;
}
class PanelGame;
class Player;
class PlayerButton;

class StageTape : public eng::Component, public eng::FrameHook {
 public:
  ~StageTape() override;

  // What the run depended on that is not in the stage's definition, taken as play begins.
  struct RunStart {
    int stage = 0;
    uint64_t content = 0;
    int avatar = 0;
    float pickupTurn = 0;
    std::string pickupGroups;
    int lockedDecorations = 0;
  };

  // What a playback shows and what offers one (set by the scene's builder): the mark over the
  // field ("REPLAY", and a catcher of taps over everything that ends the playback), the
  // result's and the title's buttons.
  eng::GameObject* Mark = nullptr;
  kit::Button* EndButton = nullptr;
  kit::Button* ResultButton = nullptr;
  kit::Button* TitleButton = nullptr;

  template <class F>
  void ForEachRef(F&& f) const {
    f("Mark", Mark, RefNeed::Required);
    f("EndButton", EndButton, RefNeed::Required);
    f("ResultButton", ResultButton, RefNeed::Required);
    f("TitleButton", TitleButton, RefNeed::Required);
  }

  // The fingerprint of the play now (set by the scene's builder); 0 without one.
  std::function<uint64_t()> Digest;
  // Called once when a playback has fed its last step and no clear or failure came.
  std::function<void()> onRanOut;

  // The stage's arcs and pickups are about to be laid out from the play stream.
  void Laid();
  // Play of a laid-out stage begins: recording starts (the button, the HUD and the line).
  void BeginRun(const RunStart& start, Player& player, PlayerButton& button, PanelGame* hud);
  // Something outside the presses touched the run; it will not be kept. The first reason stays.
  void Spoil(const char* why);
  // An item of `kind` was used (or, `renewed`, taken by the automatic use) in this step.
  void NoteItem(int kind, bool renewed);
  // While playing back: the run renewed the item of `kind` in this step.
  bool RenewsNow(int kind) const;
  // Play stopped without a clear (a failure, home): nothing is recorded until the next start.
  void StopRecording();
  bool Recording() const { return m_bRecording; }
  // At the clear, during its step: recording stops and what the run ended with (its stars, score
  // and the fingerprint of the play) is noted, without allocating. True when a run was recorded.
  bool EndRun(int stars, int score);
  // After EndRun (later, out of play): the ended run as a replay, or nothing when it cannot be
  // played back (the reason is logged) or was taken already. A new run drops an untaken one.
  std::optional<ReplayRecord> TakeEndedRun();
  // Both at once, at the clear.
  std::optional<ReplayRecord> TakeRun(int stars, int score) {
    EndRun(stars, score);
    return TakeEndedRun();
  }

  // Playback of `record` begins on a stage laid out from its layout stream, play just begun:
  // the first step's presses are fed at once.
  void Play(const ReplayRecord& record, PlayerButton& button, PanelGame* hud);
  void StopPlaying();
  bool Playing() const { return m_bPlaying; }
  // Steps played back so far.
  int PlayedSteps() const { return m_Step; }

  // The frame's input phase: the playback's presses of this step.
  void Step(eng::Scene& scene) override;

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void LateUpdate() override;

 private:
  struct Change {
    enum Kind : uint8_t { Down, Up, Item, Renew };
    int step;
    Kind kind;
    uint8_t item;
  };
  void Note(Change::Kind kind, int item);
  void FeedStep(int step);
  void OnFed(bool down);

  eng::Scene* m_Hooked = nullptr;
  std::array<uint64_t, 4> m_Layout{};
  bool m_bLaid = false;

  // Recording.
  bool m_bRecording = false;
  const char* m_Spoiled = nullptr;
  RunStart m_Start;
  std::array<uint64_t, 4> m_PlayState{};
  eng::DateTime m_Clock;
  float m_Dt = 0;
  std::vector<Change> m_Changes;  // reserved when the scene is built: no allocation in play
  std::vector<int> m_Still;       // steps in which play's time stood still, likewise
  Player* m_Player = nullptr;
  PlayerButton* m_Button = nullptr;
  PanelGame* m_Hud = nullptr;

  // The run ended by EndRun, waiting for TakeEndedRun.
  bool m_bEnded = false;
  int m_EndStars = 0, m_EndScore = 0;
  uint64_t m_EndDigest = 0;
  float m_EndDt = 0;

  // Recording and playback: steps done.
  int m_Step = 0;

  // Playback.
  bool m_bPlaying = false;
  const ReplayRecord* m_Playback = nullptr;
  int m_Fed = -1;  // the last step whose presses were fed
  bool m_bRanOut = false;
};
