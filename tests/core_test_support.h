#pragma once
// Shared set-up for tests of the foundation: a fresh in-memory preference store, known preference
// settings, and every global of the foundation back at its start-of-run value.
#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/BackKeyScript.h"
#include "core/GlobalData.h"
#include "core/ProgramDefine.h"
#include "core/SmartPlayerPrefs.h"
#include "core/UserInfo.h"
#include "core/csSingleton.h"
#include "engine/Device.h"
#include "engine/Input.h"
#include "engine/Prefs.h"
#include "engine/Random.h"
#include "engine/Settings.h"

namespace coretest {

// Private key of 10 letters and salts of 8, 8 and 9 letters, as the game's settings have them.
inline constexpr const char* kPrefsSettings =
    R"({"prefs": {"private_key": "testkeyabc", "salts": ["saltaaaa", "saltbbbb", "saltccccc"]}})";

inline void ResetFoundation() {
  SmartPlayerPrefs::ResetForTests();
  ProgramDefine::ResetForTests();
  UserInfo::ResetForTests();
  BackKeyScript::ResetForTests();
  GlobalData::ResetForTests();
  csSingletonBase::ResetForTests();
  eng::Input::Reset();
}

// Counts batches, flushes and the writes made outside a batch, so a test can see that what
// belongs together lands in one transaction (a write outside a batch commits on its own). Deletes
// count as writes.
class CountingStore final : public eng::PrefStore {
 public:
  bool HasKey(std::string_view key) const override { return mem.HasKey(key); }
  int GetInt(std::string_view key, int d) const override { return mem.GetInt(key, d); }
  float GetFloat(std::string_view key, float d) const override { return mem.GetFloat(key, d); }
  std::string GetString(std::string_view key, std::string_view d) const override { return mem.GetString(key, d); }
  void SetInt(std::string_view key, int v) override {
    Note(key);
    mem.SetInt(key, v);
  }
  void SetFloat(std::string_view key, float v) override {
    Note(key);
    mem.SetFloat(key, v);
  }
  void SetString(std::string_view key, std::string_view v) override {
    Note(key);
    mem.SetString(key, v);
  }
  void DeleteKey(std::string_view key) override {
    Note(key);
    mem.DeleteKey(key);
  }
  void DeleteAll() override { mem.DeleteAll(); }
  void Flush() override {
    ++flushes;
    flushedInsideBatch |= depth > 0;
  }
  void BeginBatch() override {
    if (depth++ == 0) ++batches;
  }
  void EndBatch() override { --depth; }
  int BatchDepth() const override { return depth; }
  // Transactions that reached the file: each outermost batch and each write outside one.
  int commits() const { return batches + writesOutsideBatch; }

  eng::MemoryPrefStore mem;
  int depth = 0;
  int batches = 0;
  int flushes = 0;
  int writesOutsideBatch = 0;
  bool flushedInsideBatch = false;
  std::vector<std::string> valueKeys;  // keys written, companions left out

 private:
  void Note(std::string_view key) {
    if (depth == 0) ++writesOutsideBatch;
    const std::string k(key);
    if (k.ends_with("_enc_check") || k.ends_with("_used_key")) return;
    valueKeys.push_back(k);
  }
};

// Installs a fresh memory store, device and settings for the test's lifetime. The start-up slots
// hold only the foundation's own steps meanwhile; whatever was plugged in before comes back after.
class FoundationEnv {
 public:
  explicit FoundationEnv(const char* settings = kPrefsSettings) {
    std::string err;
    eng::Settings::LoadFromText(settings, &err);
    store = std::make_shared<eng::MemoryPrefStore>();
    oldStore_ = eng::Prefs::Use(store);
    device = std::make_shared<eng::HeadlessDevice>();
    oldDevice_ = eng::Device::Use(device);
    eng::Random::SeedPlay(12345);
    for (size_t i = 0; i < oldSteps_.size(); ++i) oldSteps_[i] = GlobalData::GetManagerStartup(Step(i));
    GlobalData::RestoreDefaultStartups();
    ResetFoundation();
  }
  ~FoundationEnv() {
    ResetFoundation();
    for (size_t i = 0; i < oldSteps_.size(); ++i) GlobalData::SetManagerStartup(Step(i), oldSteps_[i]);
    eng::Prefs::Use(oldStore_);
    eng::Device::Use(oldDevice_);
  }
  FoundationEnv(const FoundationEnv&) = delete;
  FoundationEnv& operator=(const FoundationEnv&) = delete;

  std::shared_ptr<eng::MemoryPrefStore> store;
  std::shared_ptr<eng::HeadlessDevice> device;

 private:
  static GlobalData::Step Step(size_t i) { return static_cast<GlobalData::Step>(i); }
  std::array<GlobalData::StepFn, static_cast<size_t>(GlobalData::Step::Count)> oldSteps_;
  std::shared_ptr<eng::PrefStore> oldStore_;
  std::shared_ptr<eng::DeviceBackend> oldDevice_;
};

}  // namespace coretest
