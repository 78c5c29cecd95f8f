#pragma once
// The one conductor of stage flow: loading a stage with its reward and scenery, starting,
// restarting and continuing play, moving on to the next stage and crediting a clear. The main
// scene controller calls it around its panels; the headless game (replays, the stage validator,
// the benchmarks, the auto-player) calls the same operations without them, so the two cannot
// play a stage differently.
//
// It holds no state of its own besides the references; the stage index of a move comes from the
// profile (UserInfo), as the rest of the game reads it.
#include <array>
#include <cstdint>
#include <string>

#include "flow/SceneRefs.h"

struct ReplayRecord;
class PanelGame;
class StageTape;

class StageSession {
 public:
  StageSession() = default;
  explicit StageSession(const StageRefs& refs) : m_Refs(refs) {}

  const StageRefs& refs() const { return m_Refs; }

  // When the scene is created: the stage list is read, then the collectibles and the scenery,
  // which need the stage count, are set up.
  void Init();
  // When the scene starts: the player line is wired to the stage and the scenery, and prepared.
  void Prepare();

  // The title over stage `stage`: rings, arcs and pickups laid out, its reward in the box, the
  // scenery placed at it.
  void LoadForTitle(int stage);
  // Stage `stage` afresh with its reward; the scenery stays where it is (going home from play).
  void Reload(int stage);
  // From the title: stage `stage` afresh, then play begins.
  void Start(int stage);
  // Play begins on the stage that is loaded (after LoadForTitle, without loading it again).
  void StartLoaded();
  // A retry: rings whole, arcs and pickups afresh, contacts forgotten; play begins.
  void Restart();
  // The stage goes on where it stopped.
  void Continue();
  // The profile moves on one stage and the new stage is loaded and its rings started; the world
  // glides to it, and the outdoor decorations follow when `withDecorations`. Returns the stage.
  int Advance(bool withDecorations);
  // The player line starts and the play button shows (after Advance).
  void BeginPlay();

  // A clear: one gem per star, then the reward is revealed and credited and the profile saved.
  // Returns the stars.
  int CreditClear();

  // A headless run of stage `level`: the profile set to it, the stage loaded with its scenery as
  // the title would show it, and play started.
  void PlayStage(int level);

  bool IsTimed() const;

  // The tape that records each run from its start (and plays kept ones back), with the HUD it
  // watches; none in runs without a scene (the stage validator, the benchmarks).
  void UseTape(StageTape* tape, PanelGame* hud);
  StageTape* tape() const { return m_Tape; }

  // A kept run plays back: the stage laid out from the run's stream with its pickups as they
  // were, the run's avatar, then play begins on the run's stream and the tape feeds its presses.
  // Nothing of it reaches the profile, the save or the level events. False (with the player's
  // message in `why`) when the stage is not there or its content changed since the recording.
  bool PlayReplay(const ReplayRecord& record, std::string* why);
  bool Replaying() const;
  // The playback ends (at its end, or cut short): the line stops, the player's presses reach it
  // again, the avatar and items in force are as before, and the play stream goes on from where
  // it was before the playback, as if there had been none.
  void EndReplay();

  // The pickups as they stand, per group: "-" when the group is off, then one digit per pickup
  // (1 there, 0 taken); groups apart by commas. What a run starting now found of them.
  std::string PickupGroups() const;
  void ApplyPickupGroups(const std::string& groups);

 private:
  StageRefs m_Refs;
  StageTape* m_Tape = nullptr;
  PanelGame* m_Hud = nullptr;
  // Restored when a playback ends.
  std::array<uint64_t, 4> m_StreamBefore{};
  bool m_LineGradeBefore = false, m_AngleGradeBefore = false;
  // The HUD's items in force before a playback, with the time they had left.
  struct ItemsInForce {
    bool speed = false, power = false, stop = false;
    float speedLeft = 0, powerLeft = 0, stopLeft = 0;
  } m_ItemsBefore;
  void PutItemsInForce(const ItemsInForce& items);
};
