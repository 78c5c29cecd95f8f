#pragma once
// A kept replay: what it takes to play a cleared stage again exactly as it was played (the play
// stream as the stage was laid out and as play began, the avatar, what of the stage depended on
// the save, and the play button per logic step), what the run achieved, and the fingerprint of
// the play at its clear, which tells whether a playback reproduced it.
//
// Text form, small and versioned (README, "Replays"):
//   ringsip-replay 1                the first line: format and version
//   stage 35                        the stage number as the player sees it (index + 1)
//   content 9f0c...                 hash of the stage's definition when it was recorded
//   layout s0 s1 s2 s3              play stream when the stage's arcs and pickups were laid out
//   play s0 s1 s2 s3                play stream when play began
//   clock 2024-06-01T12:00:00       local time when play began
//   avatar 0                        the avatar in the centre (its speeds)
//   pickups 0x1.9p+6 -11,-,110,-,-  the pickups' turn (degrees, exact) and per group a "-" when
//                                   it is off, then one digit per pickup: 1 there, 0 taken
//   locked 5                        outdoor decorations still locked
//   stars 3
//   score 3430                      the stage's own score: index x 100 + stars x 10
//   frames 912                      logic steps from the start of play to the clear
//   digest 0123456789abcdef         fingerprint of the play at the clear
//   ringsip-input 1                 then the input log (engine/InputLog.h), one step per frame
//
// The shelf keeps the best replay of each stage: in a folder ("replays/stage-035.rsr" beside
// the save) or, for a profile kept in memory, in memory only.
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "engine/Clock.h"
#include "engine/InputLog.h"

class StageInfo;

struct ReplayRecord {
  static constexpr int kFormat = 1;
  static constexpr std::string_view kHeader = "ringsip-replay";

  int stage = 0;  // stage index, 0-based
  uint64_t content = 0;
  std::array<uint64_t, 4> layout{};
  std::array<uint64_t, 4> play{};
  eng::DateTime clock;
  int avatar = 0;
  float pickupTurn = 0;
  std::string pickupGroups;
  int lockedDecorations = 0;
  int stars = 0;
  int score = 0;
  uint64_t digest = 0;
  eng::InputLog input;

  int frames() const { return static_cast<int>(input.size()); }
  bool operator==(const ReplayRecord&) const = default;

  std::string ToText() const;
};

// Why a replay cannot be played.
enum class ReplayProblem {
  None,
  Damaged,       // not a replay, or cut short, or a field that does not read
  OtherVersion,  // another format, or the stage's content changed since it was recorded
};

struct ReplayRead {
  std::optional<ReplayRecord> record;
  ReplayProblem problem = ReplayProblem::None;
  std::string reason;  // one line, for the log or the player
};

ReplayRead ReadReplay(std::string_view text);
ReplayRead LoadReplay(const std::string& path);

// "this replay was recorded with another version of stage N" (N as the player counts).
std::string OtherVersionMessage(int stage);

// The stage's content as a 64-bit hash (FNV-1a over every field of its definition), so that a
// replay of a stage whose definition changed is known as such.
uint64_t StageContentHash(const StageInfo& stage);

// A replay beats the kept one with a higher score, or the same score in fewer logic steps; any
// replay beats none.
bool BeatsBest(const ReplayRecord& run, const ReplayRecord* best);

class ReplayShelf {
 public:
  // Replays are kept in `folder` (created when the first one is written); empty: in memory only.
  static void UseFolder(std::string folder);
  static const std::string& Folder();
  // "stage-035.rsr" for stage index 34.
  static std::string FileName(int stage);
  // The folder of a save named on the command line, beside it and named after it ("a/run.db" keeps
  // "a/run.replays"), so two saves in one folder keep replays of their own. The player's own save
  // keeps "replays" in the data folder.
  static std::string FolderBeside(const std::string& saveFile);

  // The kept replay of a stage, if any; the pointer holds until the next Find or Offer. A file
  // that does not read is passed over with one log
  // line (the first time it is looked at) and counts as none.
  static const ReplayRecord* Find(int stage);
  // Keeps `run` when it beats the stage's best; true when it was kept. A file is written whole
  // to a temporary name and then renamed over the old one, so a crash never leaves half a replay.
  static bool Offer(const ReplayRecord& run);

  // Everything forgotten and kept in memory (tests, a fresh start).
  static void Reset();
  // The runs held in memory whole. Over a folder only the one offered or looked at last is (the
  // others are read again from their files when asked for); without one, every kept run.
  static size_t RunsInMemory();

 private:
  struct Slot {
    std::optional<ReplayRecord> record;
    bool onDisk = false;  // its file holds the kept run (record then may be dropped)
  };
  static std::map<int, Slot>& Slots();
  static void HoldFromDisk(int stage);
};
