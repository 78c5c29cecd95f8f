#pragma once
// The program's environment for a benchmark of the whole main scene: the shipped assets, a fresh
// profile in memory, seed 42, the clock at 2024-06-01 12:00, no log output, the managers' start-up
// steps and fresh frame time. False when the environment cannot be prepared.
#include <string>

#include "scene/Startup.h"
#include "core/ManagerStartups.h"
#include "engine/Clock.h"
#include "engine/Time.h"

namespace benchsupport {

inline bool PrepareMainSceneEnvironment() {
  ringsip::LaunchOptions o;
  o.assets = RINGSIP_SOURCE_ASSETS;
  o.memoryPrefs = true;
  o.seed = 42;
  o.clock = eng::DateTime{2024, 6, 1, 12, 0, 0};
  o.logToStderr = false;
  o.logToFile = false;
  std::string error;
  if (!ringsip::PrepareEnvironment(o, nullptr, &error)) return false;
  RegisterManagerStartups();
  eng::Time::Reset();
  return true;
}

}  // namespace benchsupport
