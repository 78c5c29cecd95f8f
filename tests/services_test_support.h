#pragma once
// Shared set-up for the ad and game-service tests: the foundation's memory store and settings (with
// an ad game id and the game-service identifiers), a manual wall clock, fresh frame time, a data
// directory of its own, and the global managers forgotten before and after.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "art/Pictures.h"
#include "art/ServicePictures.h"
#include "core/GPGSIds.h"
#include "core/LangManager.h"
#include "core/UserInfo.h"
#include "core_test_support.h"
#include "engine/Clock.h"
#include "engine/Input.h"
#include "engine/Object.h"
#include "engine/Paths.h"
#include "engine/Resources.h"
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

// The shipped string tables, in English unless changed, and the game's pictures in the book, for
// the screens the local services draw.
class ShippedTexts {
 public:
  ShippedTexts() : savedRoot_(eng::Resources::Root()) {
    eng::Resources::SetRoot(RINGSIP_SOURCE_ASSETS);
    LangManager::RunNationCode = eNATIONCODE::EN;
    LangManager::Init();
    ringsip::RegisterGamePictures();
    ringsip::RegisterServicePictures();
  }
  ~ShippedTexts() {
    LangManager::RunNationCode.reset();
    LangManager::ResetForTests();
    eng::Resources::SetRoot(savedRoot_);
  }
  ShippedTexts(const ShippedTexts&) = delete;
  ShippedTexts& operator=(const ShippedTexts&) = delete;

 private:
  std::string savedRoot_;
};

// Whether a text on screen reads as Russian: it has a Cyrillic letter, or no letter at all
// (a number, a count-down's digits).
inline bool ReadsAsRussian(const std::string& text) {
  bool latin = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if ((c == 0xD0 || c == 0xD1) && i + 1 < text.size()) return true;
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) latin = true;
  }
  return !latin;
}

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
