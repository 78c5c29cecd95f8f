// Preference store costs: one committed SetInt, and a profile-sized save (60 writes in one batch,
// then the Flush that Prefs::Save does). The profile save should stay under 1 ms median. Each
// benchmark reports the median and 90th percentile of single operations (median_us, p90_us).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/SqlitePrefStore.h"

namespace {

using Sync = eng::SqlitePrefStore::Sync;

class TempStore {
 public:
  explicit TempStore(Sync sync) {
    std::string tmpl = "/tmp/ringsip-bench-XXXXXX";
    if (::mkdtemp(tmpl.data())) dir_ = tmpl;
    std::string err;
    store_ = eng::SqlitePrefStore::Open(dir_ + "/prefs.db", &err, sync);
    if (!store_) eng::Log::Error("bench: " + err);
  }
  ~TempStore() {
    store_.reset();
    std::error_code ec;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
  }
  eng::SqlitePrefStore* get() const { return store_.get(); }

 private:
  std::string dir_;
  std::shared_ptr<eng::SqlitePrefStore> store_;
};

// Times each iteration by hand so that the median of single operations can be reported.
class Samples {
 public:
  explicit Samples(benchmark::State& state) : state_(state) { us_.reserve(1 << 16); }
  template <class Fn>
  void Time(Fn&& fn) {
    auto t0 = std::chrono::steady_clock::now();
    fn();
    auto t1 = std::chrono::steady_clock::now();
    double s = std::chrono::duration<double>(t1 - t0).count();
    state_.SetIterationTime(s);
    us_.push_back(s * 1e6);
  }
  ~Samples() {
    if (us_.empty()) return;
    std::sort(us_.begin(), us_.end());
    state_.counters["median_us"] = us_[us_.size() / 2];
    state_.counters["p90_us"] = us_[us_.size() * 9 / 10];
  }

 private:
  benchmark::State& state_;
  std::vector<double> us_;
};

// Keys as the profile writes them (hashed names are of this length).
std::vector<std::string> Keys(int n, const char* prefix) {
  std::vector<std::string> k;
  for (int i = 0; i < n; ++i) k.push_back(std::string(prefix) + std::to_string(i) + "_0123456789abcdef0123456789abcdef");
  return k;
}

void SetIntCommitted(benchmark::State& state, Sync sync) {
  TempStore ts(sync);
  if (!ts.get()) {
    state.SkipWithError("cannot open the store");
    return;
  }
  int v = 0;
  Samples samples(state);
  for (auto _ : state) samples.Time([&] { ts.get()->SetInt("GemCount", ++v); });
}

// Like a profile Save(): a batch of 30 ints and 30 strings, all changed, then Prefs::Save's Flush.
void ProfileSave(benchmark::State& state, eng::PrefStore& store) {
  const auto ints = Keys(30, "i"), strings = Keys(30, "s");
  int v = 0;
  Samples samples(state);
  for (auto _ : state) {
    ++v;
    samples.Time([&] {
      store.BeginBatch();
      for (auto& k : ints) store.SetInt(k, v);
      for (auto& k : strings) store.SetString(k, "0123456789abcdef" + std::to_string(v));
      store.EndBatch();
      store.Flush();
    });
  }
}

void BM_SqliteSetIntCommitted(benchmark::State& state) { SetIntCommitted(state, Sync::Normal); }
void BM_SqliteSetIntCommittedFullSync(benchmark::State& state) { SetIntCommitted(state, Sync::Full); }

void BM_SqliteProfileSave60(benchmark::State& state) {
  TempStore ts(Sync::Normal);
  if (!ts.get()) return state.SkipWithError("cannot open the store");
  ProfileSave(state, *ts.get());
}
void BM_SqliteProfileSave60FullSync(benchmark::State& state) {
  TempStore ts(Sync::Full);
  if (!ts.get()) return state.SkipWithError("cannot open the store");
  ProfileSave(state, *ts.get());
}
// The floor: the same save into memory only.
void BM_MemoryProfileSave60(benchmark::State& state) {
  eng::MemoryPrefStore store;
  ProfileSave(state, store);
}

}  // namespace

BENCHMARK(BM_SqliteSetIntCommitted)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SqliteSetIntCommittedFullSync)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(200);
BENCHMARK(BM_SqliteProfileSave60)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SqliteProfileSave60FullSync)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(200);
BENCHMARK(BM_MemoryProfileSave60)->UseManualTime()->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
