// Feeds arbitrary text to the stage parser the way both layouts would: as the text of one
// per-stage file, and as a whole stage table. Beyond the sanitizers it checks what a stage
// that parsed must look like and that every rejection says why.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "engine/Log.h"
#include "stage/StageLoader.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

void CheckStage(const StageInfo& s) {
  const int type = static_cast<int>(s.GameType);
  Check(type >= 0 && type <= 4);
  Check(s.PlayTime >= 0);
  Check(s.RollMax >= 1 && s.RollMax <= 3);
  Check(s.EnemyMax >= 0 && s.EnemyMax <= s.RollMax);
  Check(s.SpecialInfo >= 0 && s.SpecialInfo <= 5);
  if (s.GameType == eGameType::item) Check(s.RewardCount >= 0 && s.RewardCount <= 3);
  Check(s.ColorList.size() == 3);
  for (const eng::Color& c : s.ColorList) Check(c.r >= 0 && c.r <= 1 && c.g >= 0 && c.g <= 1 && c.b >= 0 && c.b <= 1);
  Check(s.EnemyList.size() == static_cast<size_t>(s.EnemyMax));
  for (const EnemyLineInfo& line : s.EnemyList) {
    Check(line.InfoList.size() <= static_cast<size_t>(kMaxEnemiesPerLine));
    for (const EnemyInfo& e : line.InfoList) {
      Check(static_cast<int>(e.Length) >= 0 && static_cast<int>(e.Length) <= 5);
      Check(static_cast<int>(e.Dir) >= 0 && static_cast<int>(e.Dir) <= 2);
      Check(static_cast<int>(e.Speed) >= 0 && static_cast<int>(e.Speed) <= 5);
      Check(e.Angle == e.Angle && e.Angle - e.Angle == 0);  // finite
    }
  }
  Check(s.LoadError().empty());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  eng::Log::SetStderr(false);  // rejected stages log a line each; keep the fuzzer's output readable
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  std::vector<std::string_view> values;
  StageInfo stage;
  if (ParseStageText(text, stage, values)) CheckStage(stage);
  else Check(!stage.LoadError().empty());

  std::vector<StageInfo> stages;
  const int count = ParseStageTable(text, stages);
  Check(count >= 0 && static_cast<size_t>(count) == stages.size());
  for (const StageInfo& s : stages) CheckStage(s);
  return 0;
}
