// Cost of a profile save (UserInfo::Save: 22 hashed values with their companions, 66 rows in one
// transaction, then a flush) on the real on-disk preference store, each beside its floor measured
// in the same run, alternating: the same rows written by bare SQLite calls (one prepared upsert in
// one transaction, the store's own settings: WAL, synchronous NORMAL).
//   - the first save of a fresh profile into a new file, against the same 66 new rows in a bare
//     transaction on a new file;
//   - the first save after reopening an existing save file, against the same rows written right
//     after a bare open of a copy of that file;
//   - a later save (a changed gem count), as after a cleared stage.
// The budget lines hold the first two within 2 x their floor (the median of the pairs' ratios).
#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "core/SmartPlayerPrefs.h"
#include "core/UserInfo.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Random.h"
#include "engine/Settings.h"
#include "engine/SqlitePrefStore.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kRatioLimit = 2.0;
constexpr int kPairs = 41;

double Us(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::micro>(b - a).count(); }

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
  return v[v.size() / 2];
}

// mkdtemp overwrites the X's in tmpl itself, so the returned string holds the name really created;
// an empty string means failure.
std::string MakeTempDir() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "ringsip_bench_save_XXXXXX").string();
  if (!mkdtemp(tmpl.data())) return {};
  return tmpl;
}

struct Row {
  std::string key;
  int kind = 0;
  std::variant<long long, double, std::string> value;
};

// Every row of the file, as the game wrote it.
std::vector<Row> ReadRows(const std::string& path) {
  std::vector<Row> rows;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT key, kind, value FROM prefs", -1, &st, nullptr) == SQLITE_OK) {
      while (sqlite3_step(st) == SQLITE_ROW) {
        Row r;
        r.key = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        r.kind = sqlite3_column_int(st, 1);
        switch (sqlite3_column_type(st, 2)) {
          case SQLITE_INTEGER: r.value = static_cast<long long>(sqlite3_column_int64(st, 2)); break;
          case SQLITE_FLOAT: r.value = sqlite3_column_double(st, 2); break;
          default: r.value = std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 2))); break;
        }
        rows.push_back(std::move(r));
      }
    }
    sqlite3_finalize(st);
  }
  sqlite3_close_v2(db);
  return rows;
}

// The floor: a bare connection with the store's settings and its prepared upsert (not timed), then
// the rows in one transaction (timed).
double BareWrite(const std::string& path, const std::vector<Row>& rows) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) return -1;
  sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
  sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
  sqlite3_exec(db,
               "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value) WITHOUT ROWID",
               nullptr, nullptr, nullptr);
  sqlite3_stmt* up = nullptr;
  sqlite3_prepare_v3(db,
                     "INSERT INTO prefs (key, kind, value) VALUES (?1, ?2, ?3) "
                     "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value",
                     -1, SQLITE_PREPARE_PERSISTENT, &up, nullptr);
  const auto a = Clock::now();
  sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  for (const Row& r : rows) {
    sqlite3_bind_text(up, 1, r.key.data(), static_cast<int>(r.key.size()), SQLITE_STATIC);
    sqlite3_bind_int(up, 2, r.kind);
    if (auto* i = std::get_if<long long>(&r.value)) sqlite3_bind_int64(up, 3, *i);
    else if (auto* d = std::get_if<double>(&r.value)) sqlite3_bind_double(up, 3, *d);
    else {
      const std::string& s = std::get<std::string>(r.value);
      sqlite3_bind_text(up, 3, s.data(), static_cast<int>(s.size()), SQLITE_STATIC);
    }
    sqlite3_step(up);
    sqlite3_reset(up);
  }
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  const auto b = Clock::now();
  sqlite3_finalize(up);
  sqlite3_close_v2(db);
  return Us(a, b);
}

// A fresh profile on the store at `path` (opened, not timed); the time of its first save.
double GameFirstSave(const std::string& path, std::shared_ptr<eng::SqlitePrefStore>* keep = nullptr) {
  std::string err;
  auto store = eng::SqlitePrefStore::Open(path, &err);
  if (!store) return -1;
  auto previous = eng::Prefs::Use(store);
  UserInfo::ResetForTests();
  UserInfo::Init();
  const auto a = Clock::now();
  UserInfo::Manager->Save();
  const auto b = Clock::now();
  UserInfo::ResetForTests();
  eng::Prefs::Use(previous);
  if (keep) *keep = store;
  return Us(a, b);
}

bool Prepare(benchmark::State& state) {
  eng::Log::SetStderr(false);
  std::string err;
  if (!eng::Settings::Load(std::string(RINGSIP_SOURCE_ASSETS) + "/settings.json", &err)) {
    state.SkipWithError(err.c_str());
    return false;
  }
  eng::Random::SeedPlay(7);
  SmartPlayerPrefs::ResetForTests();
  return true;
}

void Report(benchmark::State& state, const char* figure, const std::vector<double>& game,
            const std::vector<double>& floor) {
  // Each pair ran back to back, so the machine's other work weighs on both alike: the verdict is
  // the median of the pairs' ratios.
  std::vector<double> ratios;
  for (size_t i = 0; i < game.size() && i < floor.size(); ++i)
    if (floor[i] > 0) ratios.push_back(game[i] / floor[i]);
  const double g = Median(game), f = Median(floor), ratio = Median(ratios);
  state.counters["game_us"] = g;
  state.counters["floor_us"] = f;
  state.counters["ratio"] = ratio;
  static std::set<std::string> printed;
  if (printed.insert(figure).second) {
    std::printf("budget %s: %.0f us, floor (bare SQLite, the same rows) %.0f us, %.2f x (at most %.1f) %s\n", figure, g,
                f, ratio, kRatioLimit, ratio <= kRatioLimit ? "ok" : "OVER");
    std::fflush(stdout);
  }
  if (ratio > kRatioLimit) state.SkipWithError("the save is more than twice its floor");
}

void BM_FirstSaveOfAFreshProfile(benchmark::State& state) {
  if (!Prepare(state)) return;
  std::vector<double> game, floor;
  for (auto _ : state) {
    for (int i = 0; i < kPairs; ++i) {
      const std::string dir = MakeTempDir();
      const double g = GameFirstSave(dir + "/prefs.db");
      const std::vector<Row> rows = ReadRows(dir + "/prefs.db");
      const double f = BareWrite(dir + "/bare.db", rows);
      std::filesystem::remove_all(dir);
      if (g < 0 || f < 0 || rows.size() != 66) {
        state.SkipWithError("cannot write the save files (or the save did not write 66 rows)");
        return;
      }
      game.push_back(g);
      floor.push_back(f);
    }
  }
  Report(state, "first save of a fresh profile (66 rows)", game, floor);
}
BENCHMARK(BM_FirstSaveOfAFreshProfile)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_FirstSaveAfterReopening(benchmark::State& state) {
  if (!Prepare(state)) return;
  std::vector<double> game, floor;
  for (auto _ : state) {
    for (int i = 0; i < kPairs; ++i) {
      const std::string dir = MakeTempDir();
      const std::string path = dir + "/prefs.db";
      GameFirstSave(path);
      std::filesystem::copy_file(path, dir + "/bare.db");
      // The game opens the existing file and loads the profile (not timed); its first save is.
      std::string err;
      auto store = eng::SqlitePrefStore::Open(path, &err);
      if (!store) {
        state.SkipWithError(err.c_str());
        return;
      }
      auto previous = eng::Prefs::Use(store);
      UserInfo::ResetForTests();
      UserInfo::Init();
      ++UserInfo::Manager->GemCount;
      const auto a = Clock::now();
      UserInfo::Manager->Save();
      const auto b = Clock::now();
      UserInfo::ResetForTests();
      eng::Prefs::Use(previous);
      store.reset();
      const std::vector<Row> rows = ReadRows(path);
      const double f = BareWrite(dir + "/bare.db", rows);
      std::filesystem::remove_all(dir);
      game.push_back(Us(a, b));
      floor.push_back(f);
    }
  }
  Report(state, "first save after reopening an existing save", game, floor);
}
BENCHMARK(BM_FirstSaveAfterReopening)->Iterations(1)->Unit(benchmark::kMillisecond);

// A save after a cleared stage, on a store that has saved before.
void BM_UserInfoSave(benchmark::State& state) {
  if (!Prepare(state)) return;
  const std::string dir = MakeTempDir();
  std::shared_ptr<eng::SqlitePrefStore> store;
  if (dir.empty() || GameFirstSave(dir + "/prefs.db", &store) < 0) {
    state.SkipWithError("cannot make the save file");
    return;
  }
  auto previous = eng::Prefs::Use(store);
  UserInfo::ResetForTests();
  UserInfo::Init();
  UserInfo& u = *UserInfo::Manager;
  std::vector<double> samples;
  samples.reserve(1 << 16);
  for (auto _ : state) {
    ++u.GemCount;  // a real change each time, as after a cleared stage
    const auto t0 = Clock::now();
    u.Save();
    const auto t1 = Clock::now();
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    if (samples.size() < samples.capacity()) samples.push_back(Us(t0, t1));
  }
  state.counters["median_us"] = Median(samples);
  UserInfo::ResetForTests();
  eng::Prefs::Use(previous);
  store.reset();
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_UserInfoSave)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
