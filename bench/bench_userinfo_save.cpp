// Cost of one profile save (UserInfo::Save: 22 hashed values with their companions in one batch,
// then a flush) on the real on-disk preference store.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/SmartPlayerPrefs.h"
#include "core/UserInfo.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Random.h"
#include "engine/Settings.h"
#include "engine/SqlitePrefStore.h"

namespace {

// mkdtemp overwrites the X's in tmpl itself, so the returned string holds the name really created;
// an empty string means failure.
std::string MakeTempDir() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "ringsip_bench_save_XXXXXX").string();
  if (!mkdtemp(tmpl.data())) return {};
  return tmpl;
}

void BM_UserInfoSave(benchmark::State& state) {
  eng::Log::SetStderr(false);
  std::string err;
  if (!eng::Settings::Load(std::string(RINGSIP_SOURCE_ASSETS) + "/settings.json", &err)) {
    state.SkipWithError(err.c_str());
    return;
  }
  const std::string dir = MakeTempDir();
  if (dir.empty()) {
    state.SkipWithError("cannot make a temporary directory");
    return;
  }
  auto store = eng::SqlitePrefStore::Open(dir + "/prefs.db", &err);
  if (!store) {
    state.SkipWithError(err.c_str());
    std::filesystem::remove_all(dir);
    return;
  }
  // From here saves go to the temporary database; the earlier store is kept so that the end can
  // put it back.
  auto previous = eng::Prefs::Use(store);
  eng::Random::SeedPlay(7);
  SmartPlayerPrefs::ResetForTests();
  UserInfo::ResetForTests();
  UserInfo::Init();
  UserInfo& u = *UserInfo::Manager;
  u.Save();  // the first save creates every row

  std::vector<double> samples;
  samples.reserve(1 << 16);
  for (auto _ : state) {
    ++u.GemCount;  // a real change each time, as after a cleared stage
    const auto t0 = std::chrono::steady_clock::now();
    u.Save();
    const auto t1 = std::chrono::steady_clock::now();
    const double s = std::chrono::duration<double>(t1 - t0).count();
    // Manual time covers the Save call alone, leaving the GemCount change and the sample
    // bookkeeping out of the result.
    state.SetIterationTime(s);
    // Stopping at the reserved capacity avoids a reallocation between saves; in longer runs the
    // median covers only the first samples.
    if (samples.size() < samples.capacity()) samples.push_back(s);
  }
  if (!samples.empty()) {
    // Only the middle element needs its sorted place: index 2 for 5 samples, and also for 4, where
    // it is the upper of the two middle ones.
    std::nth_element(samples.begin(), samples.begin() + samples.size() / 2, samples.end());
    state.counters["median_ms"] = samples[samples.size() / 2] * 1e3;
  }
  state.SetLabel("target: median under 1 ms");

  UserInfo::ResetForTests();
  SmartPlayerPrefs::ResetForTests();
  // The old store goes back before the directory is removed, so the current store is not left on
  // deleted files.
  eng::Prefs::Use(previous);
  store.reset();
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_UserInfoSave)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
