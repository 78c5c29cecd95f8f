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
}  // namespace ringsip

class StageInfo;

namespace ringsip {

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
  int workers = 0;          // processes the runs are spread over; 0: one per core, 1: this one only
};

struct ValidateReport {
  int stages = 0;
  int runs = 0;
  std::vector<StageRun> failures;
  double slowestShare = 0;  // largest share of its time limit a timed stage needed
  int slowestLevel = -1;
  std::string error;        // the assets could not be read
  double seconds = 0;       // wall-clock time of all the runs (spread over the cores)
  int workers = 1;          // processes the runs were spread over
  bool ok() const { return error.empty() && failures.empty(); }
};

// Plays every chosen stage with the auto-player for `seeds` seeds with each chosen avatar. A run
// passes when the stage is cleared without an enemy contact and, on a timed stage, within its time
// limit. The stages are read once; the runs are spread over the machine's cores (one process per
// core) and reported in the same order as one after the other. Each failing run is printed to
// `out` (when given) as soon as it and the runs before it are done, then a summary line.
ValidateReport ValidateStages(const ValidateOptions& options, std::FILE* out = nullptr);

std::string DescribeRun(const StageRun& run);

// How hard one stage is, from a run of the auto-player (which plays it as tight as is safe).
struct StageMeasure {
  StageRun run;
  int rings = 0;        // rings of the stage
  int armedRings = 0;   // rings that carry arcs
  int arcs = 0;         // arcs of all its enemy lines
  // The tightest margin, in frames, by which the straw in a ring's band kept clear of that ring's
  // arcs (an arc just arriving or just gone, at its speed then): how exactly a press or a release
  // must come. -1 when the ring had no arc in play while the straw was in it.
  float margin = -1;
  int sips = 0;         // times the straw went into a band
  int cuts = 0;         // of those, the ones it had to leave again before its ring was drawn in
  int changes = 0;      // random turns and speed changes of arcs in play, as they happened
  // Arcs in play whose next random turn (speed change) was due within a minute of being shown: in
  // the first stages the arcs keep their start direction and speed all through play.
  int turning = 0, changing = 0;
  bool bothWays = false;      // a ring with arcs turning right and arcs turning left
  bool randomLengths = false; // an arc of random length
  // Share of a timed stage's limit still left at the clear (0 when it was not cleared in time);
  // 1 on a stage without a limit.
  double slack = 1;
};

// Plays stage `level` once with the auto-player and measures it (the plan is the one every other
// run plays; the measure only looks on).
StageMeasure MeasureStage(HeadlessGame& game, int level, double capSeconds = 300);

// One stage measured over several seeds: the tightest margin and the least slack of them, the mean
// of the counts, and a single difficulty figure made from them (see DifficultyOf).
struct StageDifficulty {
  int level = 0;
  int rings = 0, armedRings = 0, arcs = 0, playTime = 0;  // armedRings: rings that carry arcs
  float margin = -1;
  double sips = 0, cuts = 0, changes = 0, turning = 0, changing = 0, seconds = 0;
  bool bothWays = false, randomLengths = false;
  double slack = 1;
  bool cleared = true;  // every seed cleared it without a contact and in time
  double difficulty = 0;
};

// The difficulty figure, 0 for a stage without arcs: a point per ring that carries arcs, a point per
// sip cut short and per random change seen, half a point per arc that turns or changes speed at
// random (the auto-player is rarely slow enough to see one do it, a player is), the tightness of the dodges, (1 + cuts) × 2 /
// margin (at most 3 for each dodge), and the pressure of a time limit, 4 × (1 - slack).
double DifficultyOf(const StageDifficulty& d);

struct MeasureOptions {
  int seeds = 2;
  uint64_t firstSeed = 1;
  int avatar = 0;
  std::string assets;       // empty: the shipped assets
  std::vector<int> stages;  // stage indices; empty: every stage of the assets
};

struct MeasureReport {
  std::vector<StageDifficulty> stages;
  std::string error;
};

MeasureReport MeasureStages(const MeasureOptions& options);

// Stage `info` measured as if it were the stage of index `level` (the index decides from when on
// random turns and speed changes come alive); `options.stages` is not used. False, with the reason,
// when the assets could not be read.
bool MeasureStageInfo(const StageInfo& info, int level, const MeasureOptions& options, StageDifficulty& out,
                      std::string* error = nullptr);

// The ideas the stages bring in, each at the first stage that has it, in stage order: the first
// arc, two rings, random turns, a time limit, three rings, speed changes, arcs turning both ways on
// one ring and arcs of random length.
struct StageIdea {
  std::string name;
  int level = 0;
};
std::vector<StageIdea> StageIdeas(const MeasureReport& report);

// The report as a text table, one line per stage under a header line.
std::string DifficultyTable(const MeasureReport& report);

}  // namespace ringsip
