#include "core/GlobalData.h"

#include <array>

#include "core/BackKeyScript.h"
#include "core/ProgramDefine.h"
#include "core/SmartPlayerPrefs.h"
#include "core/UserInfo.h"
#include "engine/Device.h"
#include "engine/Log.h"

namespace {

constexpr size_t kSteps = static_cast<size_t>(GlobalData::Step::Count);

std::array<GlobalData::StepFn, kSteps> DefaultSteps() {
  std::array<GlobalData::StepFn, kSteps> s{};
  s[static_cast<size_t>(GlobalData::Step::SmartPlayerPrefs)] = &SmartPlayerPrefs::Init;
  s[static_cast<size_t>(GlobalData::Step::ProgramDefine)] = &ProgramDefine::Init;
  s[static_cast<size_t>(GlobalData::Step::BackKeyScript)] = &BackKeyScript::Init;
  s[static_cast<size_t>(GlobalData::Step::UserInfo)] = &UserInfo::Init;
  return s;
}

std::array<GlobalData::StepFn, kSteps>& Steps() {
  static std::array<GlobalData::StepFn, kSteps> s = DefaultSteps();
  return s;
}

}  // namespace

void GlobalData::SetManagerStartup(Step step, StepFn fn) {
  if (step >= Step::Count) return;
  Steps()[static_cast<size_t>(step)] = std::move(fn);
}

const GlobalData::StepFn& GlobalData::GetManagerStartup(Step step) {
  static const StepFn none;
  if (step >= Step::Count) return none;
  return Steps()[static_cast<size_t>(step)];
}

void GlobalData::RestoreDefaultStartups() { Steps() = DefaultSteps(); }

void GlobalData::Run(Step step) {
  // Copied so a step may replace its own slot while it runs.
  StepFn fn = Steps()[static_cast<size_t>(step)];
  if (fn) fn();
}

void GlobalData::Init() {
  if (Manager) {
    Run(Step::LangManager);
    return;
  }
  eng::Scene* scene = eng::Scene::Current();
  if (!scene) {
    eng::Log::Error("GlobalData: no scene loaded");
    return;
  }
  GlobalData* found = scene->FindObjectOfType<GlobalData>();
  if (!found) found = scene->CreateObject("GlobalData")->AddComponent<GlobalData>();
  Manager = found;
  Manager->Startup();
}

void GlobalData::Startup() {
  if (bStartup) return;
  bStartup = true;

  // 1. Lives for the whole run; nothing to do per frame.
  scene().DontDestroyOnLoad(&gameObject());
  gameObject().isStatic = true;
  SetEnabled(false);
  // 2. The display does not dim or lock while the game runs.
  eng::Device::SetScreenNeverSleep(true);
  // 3-10. The store before the options and the profile; the profile before the managers that
  // read it.
  Run(Step::SmartPlayerPrefs);
  Run(Step::ProgramDefine);
  Run(Step::BackKeyScript);
  Run(Step::UserInfo);
  Run(Step::LangManager);
  Run(Step::SoundManager);
  Run(Step::GameServicePlatform);
  Run(Step::AdsMgr);
}

void GlobalData::OnDestroy() {
  if (Manager == this) Manager = nullptr;
}
