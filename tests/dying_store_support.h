#pragma once
// A preference store on a real SQLite file that can die right after one of its commits, as a
// process killed at that moment would: from then on nothing more reaches the file. The game reads
// what it wrote from a copy in memory, so it runs on undisturbed until the test stops it; the test
// then opens the file again and looks at what a restart would find.
//
// Commits are counted as the file store makes them: a write outside a batch is one, the end of
// the outermost batch is one, and a flush inside a batch commits what the batch holds so far.
//
//   EveryKillPoint(setUp, play, check): plays once to count the commits of `play`, then again for
//   each kill point k (dead after k of them, k = 0 .. count - 1) and calls check(disk, k) with the
//   store opened again from the file. Between the runs the file starts empty.
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/Prefs.h"
#include "engine/SqlitePrefStore.h"
#include "engine_temp_dir.h"

namespace killtest {

class DyingStore final : public eng::PrefStore {
 public:
  explicit DyingStore(const std::string& path) : path_(path) {
    std::string err;
    file_ = eng::SqlitePrefStore::Open(path, &err);
    EXPECT_NE(file_, nullptr) << err;
  }

  // Dies after `commits` more commits (INT_MAX: never).
  void DieAfter(int commits) {
    killAt_ = commits == INT_MAX ? INT_MAX : commits_ + commits;
    if (commits_ >= killAt_) dead_ = true;
  }
  int commits() const { return commits_; }
  bool dead() const { return dead_; }

  // Closes the file as a killed process leaves it and opens it again.
  std::shared_ptr<eng::SqlitePrefStore> Reopen() {
    file_.reset();
    std::string err;
    auto again = eng::SqlitePrefStore::Open(path_, &err);
    EXPECT_NE(again, nullptr) << err;
    return again;
  }

  bool HasKey(std::string_view key) const override { return mem_.HasKey(key); }
  int GetInt(std::string_view key, int d) const override { return mem_.GetInt(key, d); }
  float GetFloat(std::string_view key, float d) const override { return mem_.GetFloat(key, d); }
  std::string GetString(std::string_view key, std::string_view d) const override { return mem_.GetString(key, d); }
  void SetInt(std::string_view key, int v) override {
    mem_.SetInt(key, v);
    Write([&] { file_->SetInt(key, v); });
  }
  void SetFloat(std::string_view key, float v) override {
    mem_.SetFloat(key, v);
    Write([&] { file_->SetFloat(key, v); });
  }
  void SetString(std::string_view key, std::string_view v) override {
    mem_.SetString(key, v);
    Write([&] { file_->SetString(key, v); });
  }
  void DeleteKey(std::string_view key) override {
    mem_.DeleteKey(key);
    Write([&] { file_->DeleteKey(key); });
  }
  void DeleteAll() override {
    mem_.DeleteAll();
    Write([&] { file_->DeleteAll(); });
  }
  void Flush() override {
    if (dead_) return;
    file_->Flush();
    if (depth_ > 0 && pending_) Committed();
  }
  void BeginBatch() override {
    ++depth_;
    if (!dead_) file_->BeginBatch();
  }
  void EndBatch() override {
    if (depth_ == 0) return;
    --depth_;
    if (dead_) return;
    file_->EndBatch();
    if (depth_ == 0 && pending_) Committed();
  }
  int BatchDepth() const override { return depth_; }

 private:
  template <class F>
  void Write(F write) {
    if (dead_) return;
    write();
    pending_ = true;
    if (depth_ == 0) Committed();
  }
  void Committed() {
    pending_ = false;
    if (++commits_ >= killAt_) dead_ = true;
  }

  std::string path_;
  std::shared_ptr<eng::SqlitePrefStore> file_;
  eng::MemoryPrefStore mem_;
  int depth_ = 0;
  int commits_ = 0;
  int killAt_ = INT_MAX;
  bool pending_ = false;  // written since the last commit
  bool dead_ = false;
};

// Installs `disk` as the program's store while `fn` looks at it (a getter through SmartPlayerPrefs
// reads the program's store), then puts the previous one back.
template <class F>
void Looking(const std::shared_ptr<eng::PrefStore>& disk, F fn) {
  auto previous = eng::Prefs::Use(disk);
  fn();
  eng::Prefs::Use(previous);
}

// The kill points of `play` (see the top of this file). `setUp` runs on the store before the
// commits are counted; `play` must end what it started (scenes closed) so that its last commits
// are counted too. Returns the number of kill points.
inline int EveryKillPoint(const std::function<void()>& setUp, const std::function<void()>& play,
                          const std::function<void(int killPoint)>& check) {
  engtest::TempDir dir;
  const std::string path = dir / "prefs.db";
  auto runOnce = [&](int killAfter) {
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(path + suffix);
    auto store = std::make_shared<DyingStore>(path);
    auto previous = eng::Prefs::Use(store);
    setUp();
    const int before = store->commits();
    store->DieAfter(killAfter);
    play();
    const int count = store->commits() - before;
    eng::Prefs::Use(previous);
    std::shared_ptr<eng::PrefStore> disk = store->Reopen();
    Looking(disk, [&] { check(killAfter); });
    return count;
  };
  const int count = runOnce(INT_MAX);
  EXPECT_GT(count, 0) << "the play commits nothing";
  for (int k = 0; k < count && !::testing::Test::HasFatalFailure(); ++k) {
    SCOPED_TRACE("killed after commit " + std::to_string(k) + " of " + std::to_string(count));
    runOnce(k);
  }
  return count;
}

}  // namespace killtest
