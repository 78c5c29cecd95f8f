// Feeds arbitrary text to the replay reader as a kept replay file, and plays what reads back in
// the headless game as `ringsip --replay FILE` does. A replay that reads is written back to the
// same text's record; one that does not says why; any replay that reads plays to its end (or
// is refused with a reason) without the game breaking.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>

#include "flow/Replay.h"
#include "fuzz/FuzzSupport.h"
#include "harness/ScenarioRunner.h"

namespace {

// Playing back costs a frame per recorded step; longer runs are only read.
constexpr int kMaxPlayedFrames = 900;

void PlayBack(const ReplayRecord& record) {
  ringsip::ScenarioOptions options;
  options.launch.assets = RINGSIP_SOURCE_ASSETS;
  options.launch.memoryPrefs = true;
  options.launch.clock = record.clock;
  options.scene.field.soundSampleRate = 8000;
  std::ostringstream lines;
  ringsip::ScenarioRunner runner(lines, options);
  std::string error;
  FUZZ_CHECK(runner.Start(&error));
  runner.PlayReplayFile(record, 1);
  // The last line says how the playback ended.
  const std::string out = lines.str();
  FUZZ_CHECK(out.find("\"type\":\"replay\"") != std::string::npos);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  eng::Log::SetStderr(false);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const ReplayRead read = ReadReplay(text);
  if (!read.record) {
    FUZZ_CHECK(read.problem != ReplayProblem::None);
    FUZZ_CHECK(!read.reason.empty() && read.reason.find('\n') == std::string::npos);
    return 0;
  }
  FUZZ_CHECK(read.problem == ReplayProblem::None);
  const ReplayRecord& record = *read.record;
  FUZZ_CHECK(record.stage >= 0 && record.stars >= 1 && record.stars <= 3 && record.frames() > 0);

  const ReplayRead again = ReadReplay(record.ToText());
  FUZZ_CHECK(again.record && *again.record == record);

  if (record.frames() <= kMaxPlayedFrames) PlayBack(record);
  return 0;
}
