#pragma once
// The main scene as the program builds it, with the online services started the way the program
// starts them: the advertising manager on the local ad service (a game id set; "ads.local_mode"
// normal unless a test says otherwise) and the game-service front on the local game service (its
// SQLite file in the test's own data directory). Each frame is 1/60 s and moves the wall clock
// along with it, so the ad cool-down, the ad readiness polls and the service's answers run on
// time as they do in the game.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "scene/MainScene.h"
#include "core/BackKeyScript.h"
#include "core/GlobalData.h"
#include "core/LangManager.h"
#include "core/ManagerStartups.h"
#include "core/ProgramDefine.h"
#include "core/UserInfo.h"
#include "engine/Input.h"
#include "engine/Object.h"
#include "engine/Resources.h"
#include "engine/Settings.h"
#include "engine/Time.h"
#include "engine_temp_dir.h"
#include "flow/SceneMain.h"
#include "kit/UIInput.h"
#include "services/AdsMgr.h"
#include "services/GameServicePlatform.h"
#include "services/GoogleGamePlayServiceMgr.h"
#include "services/LocalAdService.h"
#include "services/LocalGameService.h"
#include "services/ServiceStartup.h"
#include "services_test_support.h"
#include "daily_test_support.h"
#include "stage/Player.h"
#include "stage/StageMgr.h"

namespace wiretest {

inline constexpr float kStep = 1.0f / 60.0f;
// One ring and nothing in the way; the same with a time limit of 90 s.
inline const std::string kPlainStage = "0,0,,1,8C9EFF,2EE6C5,FF9F43,0,,,,0";
inline const std::string kTimedStage = "0,90,,1,8C9EFF,2EE6C5,FF9F43,0,,,,0";

class WiredSceneTest : public ::testing::Test {
 protected:
  WiredSceneTest() : savedRoot_(eng::Resources::Root()) {
    std::filesystem::copy(std::string(RINGSIP_SOURCE_ASSETS) + "/lang", assets_ / "lang",
                          std::filesystem::copy_options::recursive);
    eng::Resources::SetRoot(assets_.path());
    Stages(std::vector<std::string>(12, kPlainStage));
    RegisterManagerStartups();
    RegisterServiceStartups();
    ProgramDefine::bGamePause = false;
    ProgramDefine::InputEnable = true;
  }
  ~WiredSceneTest() override {
    Close();
    eng::Resources::SetRoot(savedRoot_);
    ProgramDefine::bGamePause = false;
    ProgramDefine::InputEnable = true;
  }

  // Replaces the stage files: line i is stage index i.
  void Stages(const std::vector<std::string>& lines) const {
    std::filesystem::remove_all(assets_ / "level");
    for (size_t i = 0; i < lines.size(); ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "level/%03zu", i + 1);
      assets_.Write(name, lines[i] + "\n");
    }
  }

  // Builds and starts the main scene with the profile at `stage` holding `gems`; the saved
  // preferences (and the game service's file) are those of earlier scenes of the test.
  ringsip::MainScene& Open(int stage = 0, int gems = 0) {
    Close();
    if (!freshProfile_) dailytest::MetaGameSettled();
    scene_ = std::make_unique<eng::Scene>();
    ringsip::MainSceneConfig config;
    config.field.soundSampleRate = 8000;
    config.field.markerCount = 3;
    config.field.collectibles = 5;
    game_.emplace(ringsip::BuildMainScene(*scene_, config));
    UserInfo::Manager->NowStage = stage;
    UserInfo::Manager->GemCount = gems;
    Frame();
    return *game_;
  }
  // Ends the scene as a program run ends; the preference store stays.
  void Close() {
    game_.reset();
    scene_.reset();
    UserInfo::ResetForTests();
    GlobalData::ResetForTests();
    BackKeyScript::ResetForTests();
    LangManager::ResetForTests();
    svctest::ForgetServiceManagers();
    Player::Host = nullptr;
    eng::Input::Reset();
    eng::Time::Reset();
  }

  void Frame() {
    eng::Input::BeginFrame();
    services_.clock->Advance(kStep);
    scene_->Frame(kStep);
  }
  void Run(double seconds) {
    for (int i = static_cast<int>(seconds / kStep + 0.5); i > 0; --i) Frame();
  }
  bool Tap(const std::string& name) { return kit::UIInput::Tap(*scene_, name); }
  std::vector<std::string> Tappable() const {
    std::vector<std::string> names;
    kit::UIInput::TappableNames(*scene_, names);
    return names;
  }

  LocalAdService& ads() const {
    auto* a = dynamic_cast<LocalAdService*>(AdsMgr::Manager->adService);
    EXPECT_NE(a, nullptr);
    return *a;
  }
  LocalGameService& games() const {
    auto* g = dynamic_cast<LocalGameService*>(GameServicePlatform::Manager->GooglePlatform->client);
    EXPECT_NE(g, nullptr);
    return *g;
  }
  // The service's stored record of an achievement (by its constant's name).
  AchievementRecord Record(const std::string& constantName) {
    const std::string& id = *GPGSIds::FindByName(constantName)->id;
    for (const AchievementRecord& r : games().Records())
      if (r.id == id) return r;
    ADD_FAILURE() << "no record " << constantName;
    return {};
  }

  SceneMain& main() const { return *game_->main; }
  SceneMain::eStage phase() const { return game_->main->m_Stage; }
  UserInfo& user() const { return *UserInfo::Manager; }
  StageMgr& stage() const { return *game_->field.stageMgr; }

  // From the title: play, then hold the line until the stage is cleared with `contacts` enemy
  // contacts counted (which decide the stars), and let the result open and count up.
  void PlayAndClear(int contacts = 0) {
    ASSERT_TRUE(Tap("title.play"));
    Frame();
    ClearStage(contacts);
  }
  void ClearStage(int contacts = 0) {
    ASSERT_EQ(phase(), SceneMain::eStage::game);
    stage().DieCount = contacts;
    // Space counts only once a touch on the hold area would (the card that was open shrinks away
    // first).
    for (int i = 0; i < 120 && !kit::UIInput::Reachable(*scene_, *game_->holdArea); ++i) Frame();
    eng::Input::KeyDown(eng::KeyCode::Space);
    for (int i = 0; i < 600 && phase() == SceneMain::eStage::game; ++i) Frame();
    eng::Input::KeyUp(eng::KeyCode::Space);
    ASSERT_EQ(phase(), SceneMain::eStage::clear);
  }
  // An enemy contact as the player line reports it.
  void EnemyHit() {
    game_->field.player->StageFailed();
    stage().StageFailed();
    Player::NotifyEnemyHit.Raise();
  }

  svctest::ServicesEnv services_;
  // False: every scene starts as on a later start of the same day, with the rating asked already
  // (no daily reward and no rating prompt on the way); true: the profile is left as the test made it.
  bool freshProfile_ = false;
  engtest::TempDir assets_;
  std::string savedRoot_;
  std::unique_ptr<eng::Scene> scene_;
  std::optional<ringsip::MainScene> game_;
};

}  // namespace wiretest
