// Stage loading cost: parsing 999 per-stage texts held in memory (the shipped stages, repeated),
// against the cheapest possible pass over the same bytes (reading and summing them). Prints the
// ratio and fails when parsing all 999 takes 5 ms or more.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/Resources.h"
#include "stage/StageLoader.h"

namespace {

// Also the highest file number tried when loading, which keeps names at three digits and well
// within the 16-byte name buffer.
constexpr int kStages = 999;
constexpr double kTargetSeconds = 0.005;

struct Texts {
  std::vector<std::string> perStage;  // kStages texts
  std::string table;                  // the same stages as one table
  // Sum of the perStage sizes, line ends included; the table is measured by its own size instead.
  size_t bytes = 0;
};

const Texts& StageTexts() {
  // Built once, by whichever benchmark asks first, and kept until the program ends. Callers fetch
  // it before their timed loop, so file reading is not measured.
  static const Texts texts = [] {
    Texts t;
    // The resource root is process-wide state, so it is put back once the files are read.
    const std::string saved = eng::Resources::Root();
    eng::Resources::SetRoot(RINGSIP_SOURCE_ASSETS);
    std::vector<std::string> shipped;
    for (int n = 1; n <= kStages; ++n) {
      char name[16];
      std::snprintf(name, sizeof name, "level/%03d", n);
      std::optional<std::string> text = eng::Resources::LoadText(name);
      // The first missing number ends the search; files after a gap are not read.
      if (!text) break;
      shipped.push_back(std::move(*text));
    }
    eng::Resources::SetRoot(saved);
    // The modulo below needs at least one text, so an empty set ends the program here.
    if (shipped.empty()) {
      std::fprintf(stderr, "bench_stage_parse: no stages under %s/level\n", RINGSIP_SOURCE_ASSETS);
      std::exit(1);
    }
    t.table = "#GameType,PlayTime,RewardCount,RollMax,Color0,Color1,Color2,EnemyMax,Enemy0,Enemy1,Enemy2,SpecialInfo\n";
    for (int i = 0; i < kStages; ++i) {
      // Shipped texts repeat in order to fill all the stages: with 100 of them, i = 250 takes the
      // text at index 50.
      const std::string& s = shipped[static_cast<size_t>(i) % shipped.size()];
      t.perStage.push_back(s);
      t.bytes += s.size();
      // Trailing line ends are stripped from a copy so that each text adds one line and no blank
      // ones; perStage keeps the original bytes.
      std::string line = s;
      while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
      t.table += line + "\n";
    }
    return t;
  }();
  return texts;
}

// What the per-stage loader does for each file once its text is in memory.
void BM_ParseStages(benchmark::State& state) {
  const Texts& texts = StageTexts();
  // Both vectors live outside the loop: clear() keeps the capacity, so later iterations do not pay
  // for growing the list again.
  std::vector<StageInfo> stages;
  std::vector<std::string_view> values;
  for (auto _ : state) {
    stages.clear();
    for (const std::string& text : texts.perStage) {
      StageInfo stage;
      if (!ParseStageText(text, stage, values)) {
        state.SkipWithError("a shipped stage failed to parse");
        return;
      }
      stages.push_back(std::move(stage));
    }
    // Keeps the compiler from discarding the parsed result as unused.
    benchmark::DoNotOptimize(stages.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(texts.bytes));
  state.counters["stages"] = static_cast<double>(stages.size());
}
BENCHMARK(BM_ParseStages)->Unit(benchmark::kMicrosecond);

void BM_ParseTable(benchmark::State& state) {
  const Texts& texts = StageTexts();
  std::vector<StageInfo> stages;
  for (auto _ : state) {
    // The table holds a heading line besides its 999 stages, so this check passes only when the
    // heading is left out of the count.
    if (ParseStageTable(texts.table, stages) != kStages) {
      state.SkipWithError("the table did not give every stage");
      return;
    }
    benchmark::DoNotOptimize(stages.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(texts.table.size()));
}
BENCHMARK(BM_ParseTable)->Unit(benchmark::kMicrosecond);

// The floor: every byte of the same texts read once and summed.
void BM_TouchBytes(benchmark::State& state) {
  const Texts& texts = StageTexts();
  for (auto _ : state) {
    unsigned sum = 0;
    for (const std::string& text : texts.perStage) {
      // The cast keeps bytes above 127 from being added as negative values where char is signed;
      // the unsigned sum may wrap harmlessly.
      for (char c : text) sum += static_cast<unsigned char>(c);
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(texts.bytes));
}
BENCHMARK(BM_TouchBytes)->Unit(benchmark::kMicrosecond);

// Console output as usual, plus the real time per iteration of each benchmark, in seconds.
class RecordingReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      // Aggregate rows and failed runs are left out, so main sees only real measurements.
      if (r.run_type != Run::RT_Iteration || r.error_occurred) continue;
      // The adjusted time is in the benchmark's own unit, so it is divided by units per second:
      // 2500 microseconds become 0.0025. A repeated run of the same name replaces the earlier
      // figure.
      seconds[r.benchmark_name()] = r.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(r.time_unit);
    }
  }
  std::map<std::string, double> seconds;
};

}  // namespace

int main(int argc, char** argv) {
  eng::Log::SetStderr(false);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RecordingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  // The lookup needs the exact reported name. Options that add a suffix to it, such as an
  // argument, would make main treat the benchmark as filtered out and return 0.
  const auto parse = reporter.seconds.find("BM_ParseStages");
  const auto touch = reporter.seconds.find("BM_TouchBytes");
  if (parse == reporter.seconds.end()) return 0;  // filtered out
  std::printf("parse %d stage texts: %.3f ms (target under %.0f ms)\n", kStages, parse->second * 1e3,
              kTargetSeconds * 1e3);
  // The floor may have been filtered out, and a zero time would make the ratio meaningless.
  if (touch != reporter.seconds.end() && touch->second > 0) {
    std::printf("parse / read the same bytes: %.1fx\n", parse->second / touch->second);
  }
  if (const auto table = reporter.seconds.find("BM_ParseTable"); table != reporter.seconds.end()) {
    std::printf("parse the %d-line table: %.3f ms\n", kStages, table->second * 1e3);
  }
  // Only this comparison decides the exit code after a full run; the ratio and the table time are
  // just printed. Exactly 5 ms already fails, which allows about 5 microseconds per stage.
  if (parse->second >= kTargetSeconds) {
    std::printf("FAILED: stage parsing is over its target\n");
    return 1;
  }
  return 0;
}
