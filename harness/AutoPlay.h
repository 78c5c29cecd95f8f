#pragma once
// Playing stages headless: the auto-player driving a stage through the play button (recording
// what it pressed as an input log), a replay of such a log, and the clearability check that plays
// every shipped stage with several seeds.
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "engine/InputLog.h"
#include "harness/HeadlessGame.h"

namespace ringsip {

class HeadlessGame;
struct PlayField;

// The play button of the field as a replay's input: presses and releases go through PlayerButton.
class FieldInputSink : public eng::InputSink {
 public:
  explicit FieldInputSink(PlayField& field) : m_field(field) {}
  void OnButton(bool down) override;

 private:
  PlayField& m_field;
};

struct StageRun {
  int level = 0;
  uint64_t seed = 0;
  int avatar = 0;          // the avatar in the centre (its speed factors)
  bool cleared = false;
  bool failed = false;     // an enemy contact
  bool timedOut = false;   // cleared too late on a timed stage, or not cleared within the cap
  int frames = 0;
  double seconds = 0;      // game time from the start of play to the clear (or the end)
  int playTime = 0;        // the stage's time limit, 0 when not timed
  int dieCount = 0;
  int ringsLeft = 0;       // rings not drawn in when the run ended
};

// Starts stage `level` and plays it with the auto-player until it is cleared, fails or `capSeconds`
// of game time have passed; a clear is credited as the main scene controller would. The button
// presses and releases go into `log` (one frame per frame played) when given; `onFrame` is called
// after every frame with the number of frames played.
StageRun AutoPlayStage(HeadlessGame& game, int level, double capSeconds, eng::InputLog* log = nullptr,
                       const std::function<void(int)>& onFrame = {});

// Starts stage `level` and plays `log` into it, stopping after each frame where `onFrame` (if any)
// returns false.
StageRun ReplayStage(HeadlessGame& game, int level, const eng::InputLog& log,
                     const std::function<bool(int)>& onFrame = {});

struct ValidateOptions {
  int seeds = 5;
  // The avatars each stage is played with; empty: every avatar (each has its own speed factors).
  std::vector<int> avatars;
  uint64_t firstSeed = 1;
  int shard = 0;       // this run plays the stages whose index % shards == shard
  int shards = 1;
  double capSeconds = 300;  // game-time cap for stages without a time limit
  std::vector<int> stages;  // stage indices; empty: every shipped stage
  std::string assets;       // empty: the shipped assets
  bool verbose = false;     // print every run, not only the failing ones
};

struct ValidateReport {
  int stages = 0;
  int runs = 0;
  std::vector<StageRun> failures;
  double slowestShare = 0;  // largest share of its time limit a timed stage needed
  int slowestLevel = -1;
  std::string error;        // the assets could not be read
  bool ok() const { return error.empty() && failures.empty(); }
};

// Plays every chosen stage with the auto-player for `seeds` seeds with each chosen avatar. A run
// passes when the
// stage is cleared without an enemy contact and, on a timed stage, within its time limit. Each
// failing run is printed to `out` (when given) as it happens, then a summary line.
ValidateReport ValidateStages(const ValidateOptions& options, std::FILE* out = nullptr);

std::string DescribeRun(const StageRun& run);

}  // namespace ringsip
