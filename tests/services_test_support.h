#pragma once
// Shared set-up for the ad and game-service tests: the foundation's memory store and settings (with
// an ad game id and the game-service identifiers), a manual wall clock, fresh frame time, a data
// directory of its own, and the global managers forgotten before and after.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/GPGSIds.h"
#include "core/UserInfo.h"
#include "core_test_support.h"
#include "engine/Clock.h"
#include "engine/Input.h"
#include "engine/Object.h"
#include "engine/Paths.h"
#include "engine/Time.h"
#include "engine_temp_dir.h"
#include "kit/Label.h"
#include "services/AdsMgr.h"
#include "services/GameServicePlatform.h"

namespace svctest {

// The foundation's private key and salts, an ad game id and a few game-service identifiers; the
// identifiers not named here stand for their own names.
inline constexpr const char* kSettings = R"({
  "prefs": {"private_key": "testkeyabc", "salts": ["saltaaaa", "saltbbbb", "saltccccc"]},
  "ads": {"game_id": "1234567", "local_mode": "normal"},
  "gameservice": {"fail_signin": false, "ids": {
    "achievement_so_so_award": "CgkTest_soso",
    "achievement_twice_jackpots": "CgkTest_twice",
    "leaderboard_high_level": "CgkTest_board"
  }}
})";

inline void ForgetServiceManagers() {
  AdsMgr::ResetForTests();
  GameServicePlatform::ResetForTests();
}

class ServicesEnv {
 public:
  explicit ServicesEnv(const char* settings = kSettings) : foundation(settings) {
    clock = std::make_shared<eng::ManualClock>(eng::DateTime{2024, 5, 1, 12, 0, 0}, 2 * 3600);
    eng::Clock::Set(clock);
    eng::Time::Reset();
    eng::Input::Reset();
    kit::SetTextMeasure({});
    eng::Paths::SetDataDir(dataDir.path());
    GPGSIds::Load();
    ForgetServiceManagers();
  }
  ~ServicesEnv() {
    ForgetServiceManagers();
    eng::Time::Reset();
    eng::Input::Reset();
    eng::Clock::Set(nullptr);
    eng::Paths::SetDataDir("");
  }
  ServicesEnv(const ServicesEnv&) = delete;
  ServicesEnv& operator=(const ServicesEnv&) = delete;

  coretest::FoundationEnv foundation;
  engtest::TempDir dataDir;  // the data directory for the test (the local game service's file)
  std::shared_ptr<eng::ManualClock> clock;
};

// Fixed 60 Hz frames with the wall clock moving along.
inline constexpr float kStep = 1.0f / 60.0f;

inline void Frames(eng::Scene& scene, int n, eng::ManualClock* clock = nullptr) {
  for (int i = 0; i < n; ++i) {
    eng::Input::BeginFrame();
    if (clock) clock->Advance(kStep);
    scene.Frame(kStep);
  }
}

// Frames covering at least `seconds` of real time.
inline void RunFor(eng::Scene& scene, double seconds, eng::ManualClock* clock = nullptr) {
  Frames(scene, static_cast<int>(seconds * 60.0 + 0.999), clock);
}

// One frame in which the back key goes down.
inline void PressBack(eng::Scene& scene) {
  eng::Input::BeginFrame();
  eng::Input::KeyDown(eng::KeyCode::Back);
  scene.Frame(kStep);
  eng::Input::BeginFrame();
  eng::Input::KeyUp(eng::KeyCode::Back);
  scene.Frame(kStep);
}

}  // namespace svctest
