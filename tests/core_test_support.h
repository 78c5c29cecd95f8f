#pragma once
// Shared set-up for tests of the foundation: a fresh in-memory preference store, known preference
// settings, and every global of the foundation back at its start-of-run value.
#include <array>
#include <memory>
#include <string>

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
