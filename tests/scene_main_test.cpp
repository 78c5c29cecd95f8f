// The main scene controller: start-up and wiring, the stage loaded behind the title, the cycle
// title -> play -> fail or clear -> continue, retry, next stage or home, the failure count, the
// stars and gems of a clear, the race between clear and failure, and the interstitial cadence
// ("ADStage"). Played through the real gameplay objects at a fixed step of 1/60 s.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/BackKeyScript.h"
#include "core/SmartPlayerPrefs.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "flow_test_support.h"
#include "stage/RollObject.h"
#include "stage/World.h"

using flowtest::kStep;
using flowtest::MainScene;
using flowtest::StageLine;

namespace {

constexpr int kStages = 40;
constexpr int kTimedStage = 2;  // 30 s

std::vector<std::string> StageSet() {
  std::vector<std::string> lines;
  for (int i = 0; i < kStages; ++i) lines.push_back(StageLine(1, i == kTimedStage ? 30 : 0));
  return lines;
}

class SceneMainTest : public flowtest::FlowTest {
 protected:
  SceneMainTest() { assets.Stages(StageSet()); }

  // Builds the scene (the controller's creation runs); the profile can be set before Start.
  MainScene& Build() {
    rig = std::make_unique<MainScene>(scene);
    return *rig;
  }
  // Builds and starts with the profile at `stage`.
  MainScene& Open(int stage = 0, int gems = 10) {
    Build();
    rig->user().NowStage = stage;
    rig->user().GemCount = gems;
    rig->Start();
    return *rig;
  }
  void Play() {
    flowtest::Tap(rig->playBtn);
    scene.Frame(kStep);
  }
  // An enemy contact as the player line reports it.
  void EnemyHit() {
    rig->player->StageFailed();
    rig->stage->StageFailed();
    Player::NotifyEnemyHit.Raise();
  }
  float Arc() const { return rig->stage->RollList[0]->AngleSpan(); }

  eng::Scene scene;
  std::unique_ptr<MainScene> rig;
};

TEST_F(SceneMainTest, StartUpWiresEverythingAndShowsTheProfileStageBehindTheTitle) {
  Build();
  EXPECT_EQ(SceneMain::Manager, rig->main);
  EXPECT_EQ(Player::Host, rig->main);
  EXPECT_EQ(ProgramDefine::MaxStage, kStages);  // the stage list was loaded on creation
  EXPECT_FALSE(rig->camera->enabled());
  ASSERT_NE(LangManager::Manager, nullptr);  // the global start-up ran with localisation
  EXPECT_EQ(SoundManager::Manager, rig->field.sound);
  rig->user().NowStage = 5;
  rig->Start();

  BackKeyScript* back = BackKeyScript::GetManager();
  EXPECT_EQ(back->nowBackObject, &rig->main->gameObject());
  EXPECT_TRUE(back->backList.empty());
  EXPECT_EQ(rig->stage->NowLevel(), 5);
  EXPECT_TRUE(rig->stage->RollList[0]->gameObject().activeSelf());
  EXPECT_EQ(rig->field.world->nowStage, 5);
  EXPECT_EQ(rig->phase(), SceneMain::eStage::title);
  EXPECT_TRUE(MainScene::shown(rig->title));
  for (const eng::Component* c : std::initializer_list<const eng::Component*>{rig->hud, rig->fail, rig->result})
    EXPECT_FALSE(MainScene::shown(c)) << c->gameObject().name;
  EXPECT_EQ(rig->fail->SM, rig->main);
  EXPECT_EQ(rig->result->SM, rig->main);
  EXPECT_EQ(rig->title->SM, rig->main);
  EXPECT_EQ(rig->hud->StageManager, rig->stage);
  EXPECT_EQ(rig->hud->KeyPlayer, rig->player);
  EXPECT_EQ(rig->player->StageManager, rig->stage);
  EXPECT_EQ(rig->player->OutDoor, rig->field.outdoor);
  EXPECT_EQ(Player::NotifyEnemyHit.Count(), 1);
  EXPECT_EQ(Player::NotifyStageClear.Count(), 1);
  EXPECT_EQ(PanelGame::NotifyTimeOver.Count(), 1);
}

TEST_F(SceneMainTest, InterstitialCadenceIsReadAndMovedOnAtSceneStart) {
  struct Case {
    std::optional<int> saved;
    int stage;
    int next;
  } cases[] = {
      {{}, 0, 6},   // first run
      {{}, 6, 11},  // already at the first due stage: a full cadence first
      {13, 12, 13},
      {13, 14, 19},  // after an interstitial at 8 and a restart at 14
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stage);
    eng::Prefs::DeleteKey(SceneMain::ADStageKey);
    if (c.saved) eng::Prefs::SetInt(SceneMain::ADStageKey, *c.saved);
    eng::Scene s;
    {
      MainScene m(s);
      m.user().NowStage = c.stage;
      m.Start();
      EXPECT_EQ(m.main->NextADStage, c.next);
      // The move at scene start is not saved.
      EXPECT_EQ(eng::Prefs::HasKey(SceneMain::ADStageKey), c.saved.has_value());
      EXPECT_EQ(eng::Prefs::GetInt(SceneMain::ADStageKey, -1), c.saved.value_or(-1));
    }
    UserInfo::ResetForTests();
  }
}

TEST_F(SceneMainTest, ShowADNeverInterruptsATimedStageAndWaitsForTheDueStage) {
  Open(0);
  struct Case {
    int stage;
    bool result;
  } cases[] = {{kTimedStage, true}, {0, false}, {5, false}, {6, false}, {9, false}};
  for (const auto& c : cases) {
    rig->user().NowStage = c.stage;
    rig->stage->Load(c.stage);
    EXPECT_EQ(rig->main->ShowAD(), c.result) << c.stage;
    EXPECT_EQ(rig->main->NextADStage, 6) << c.stage;
    EXPECT_FALSE(eng::Prefs::HasKey(SceneMain::ADStageKey));
  }
}

TEST_F(SceneMainTest, PlayFromTheTitleStartsTheStageWithTheHud) {
  Open(3, 2);
  eng::LogCapture log;
  Play();
  EXPECT_TRUE(log.Contains("GameStart"));
  EXPECT_EQ(rig->phase(), SceneMain::eStage::game);
  EXPECT_FALSE(MainScene::shown(rig->title));
  EXPECT_TRUE(MainScene::shown(rig->hud));
  EXPECT_EQ(rig->player->Status(), Player::eStatus::play);
  EXPECT_EQ(rig->stage->NowLevel(), 3);
  EXPECT_EQ(rig->user().GemCount, 1);
}

TEST_F(SceneMainTest, AClearCreditsOneGemPerStarSavesAndOpensTheResult) {
  struct Case {
    int contacts;
    int stars;
  } cases[] = {{0, 3}, {1, 2}, {2, 2}, {3, 1}, {7, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.contacts);
    eng::Scene s;
    {
      MainScene m(s);
      m.user().GemCount = 5;
      m.Start();
      flowtest::Tap(m.playBtn);
      m.stage->DieCount = c.contacts;
      ASSERT_TRUE(m.HoldUntilStageEnds());
      EXPECT_EQ(m.player->Status(), Player::eStatus::clear);
      EXPECT_EQ(m.phase(), SceneMain::eStage::clear);
      EXPECT_FALSE(MainScene::shown(m.hud));
      EXPECT_EQ(m.user().GemCount, 4 + c.stars);  // one gem for the ticket
      EXPECT_EQ(m.result->m_starCount, c.stars);
      EXPECT_TRUE(MainScene::shown(m.result));
      EXPECT_TRUE(m.camera->enabled());
      EXPECT_EQ(m.field.collection->SaveResList.size(), 1u);  // the stage's collectible
      EXPECT_EQ(m.main->FailContinueCount, 0);
    }
    // Saved with the reward.
    UserInfo::ResetForTests();
    UserInfo::Init();
    EXPECT_EQ(UserInfo::Manager->GemCount, 4 + c.stars);
    UserInfo::ResetForTests();
    eng::Prefs::DeleteAll();
  }
}

TEST_F(SceneMainTest, FailuresCountAcrossContinuesAndRetriesUntilAClear) {
  Open(0, 20);
  Play();
  eng::LogCapture log;
  EnemyHit();
  EXPECT_EQ(rig->phase(), SceneMain::eStage::fail);
  EXPECT_FALSE(MainScene::shown(rig->hud));
  EXPECT_TRUE(rig->fail->IsInvoking("ShowReal"));
  EXPECT_TRUE(log.Contains("Failcount(inEnmeyHit) : 1"));
  flowtest::Run(scene, 1.6f);  // the panel opens after a second

  flowtest::Tap(rig->fail->BtnContinue);
  EXPECT_TRUE(log.Contains("GameContinue"));
  EXPECT_EQ(rig->phase(), SceneMain::eStage::game);
  EXPECT_TRUE(MainScene::shown(rig->hud));
  rig->main->NofityTimeOver();
  EXPECT_TRUE(log.Contains("Failcount(inTimeOver) : 2"));
  flowtest::Run(scene, 1.6f);

  flowtest::Tap(rig->fail->BtnRetry);
  EXPECT_TRUE(log.Contains("GameRestart"));
  EXPECT_EQ(rig->phase(), SceneMain::eStage::game);
  EnemyHit();
  EXPECT_EQ(rig->main->FailContinueCount, 3);
  flowtest::Run(scene, 1.6f);
  flowtest::Tap(rig->fail->BtnRetry);
  flowtest::Run(scene, 0.6f);
  ASSERT_TRUE(rig->HoldUntilStageEnds());
  EXPECT_EQ(rig->phase(), SceneMain::eStage::clear);
  EXPECT_EQ(rig->main->FailContinueCount, 0);
}

TEST_F(SceneMainTest, WhicheverOfClearAndFailureComesFirstWins) {
  Open(0, 5);
  Play();
  ASSERT_TRUE(rig->HoldUntilStageEnds());
  const int gems = rig->user().GemCount;
  rig->main->NofityTimeOver();  // the same frame's time-over, after the clear
  EXPECT_EQ(rig->phase(), SceneMain::eStage::clear);
  EXPECT_EQ(rig->main->FailContinueCount, 0);
  EXPECT_FALSE(rig->fail->IsInvoking("ShowReal"));

  flowtest::Tap(rig->result->BtnNext);
  flowtest::Run(scene, 0.6f);
  rig->main->NofityTimeOver();  // failure first this time
  Player::NotifyStageClear.Raise();
  EXPECT_EQ(rig->phase(), SceneMain::eStage::fail);
  EXPECT_EQ(rig->user().GemCount, gems - 1);  // only the ticket of the next stage
  EXPECT_FALSE(MainScene::shown(rig->result));
}

TEST_F(SceneMainTest, ContinueGoesOnWhereTheStageStoppedAndRetryStartsAfresh) {
  Open(0, 20);
  Play();
  rig->field.button->OnPress(true);
  flowtest::Run(scene, 1.0f);
  rig->field.button->OnPress(false);
  const float left = Arc();
  ASSERT_LT(left, 300.0f);
  ASSERT_GT(left, 0.0f);
  rig->stage->DieCount = 1;
  EnemyHit();
  flowtest::Run(scene, 1.6f);
  flowtest::Tap(rig->fail->BtnContinue);
  EXPECT_FLOAT_EQ(Arc(), left);
  EXPECT_EQ(rig->stage->DieCount, 2);  // this contact counted too
  EXPECT_EQ(rig->player->Status(), Player::eStatus::play);

  EnemyHit();
  flowtest::Run(scene, 1.6f);
  flowtest::Tap(rig->fail->BtnRetry);
  EXPECT_FLOAT_EQ(Arc(), 360.0f);
  EXPECT_EQ(rig->stage->DieCount, 0);
  EXPECT_EQ(rig->player->Status(), Player::eStatus::play);
  flowtest::Run(scene, 0.6f);
  EXPECT_FALSE(MainScene::shown(rig->fail));
}

TEST_F(SceneMainTest, NextStageAdvancesSavesAndPlaysTheNewStage) {
  Open(4, 5);
  Play();
  ASSERT_TRUE(rig->HoldUntilStageEnds());
  eng::LogCapture log;
  flowtest::Tap(rig->result->BtnNext);
  EXPECT_TRUE(log.Contains("NextStage"));
  EXPECT_EQ(rig->phase(), SceneMain::eStage::game);
  EXPECT_EQ(rig->user().NowStage, 5);
  EXPECT_EQ(rig->stage->NowLevel(), 5);
  EXPECT_EQ(rig->field.world->nowStage, 5);
  EXPECT_TRUE(MainScene::shown(rig->hud));
  EXPECT_EQ(rig->player->Status(), Player::eStatus::play);
  EXPECT_FLOAT_EQ(Arc(), 360.0f);
  EXPECT_FALSE(rig->camera->enabled());
  flowtest::Run(scene, 0.6f);
  EXPECT_FALSE(MainScene::shown(rig->result));
  EXPECT_EQ(SmartPlayerPrefs::GetInt("NowStage", -1), 5);
}

TEST_F(SceneMainTest, HomeFromTheResultAdvancesLikeNextStageButLeavesTheOutdoorAsItWas) {
  // Stage index 32 cleared: index 33 is the first with the middle ground.
  struct Case {
    bool home;
    bool middleGround;
  } cases[] = {{true, false}, {false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.home ? "home" : "next stage");
    eng::Scene s;
    {
      MainScene m(s);
      m.user().NowStage = OutdoorWorld::MiddleGroundStage - 1;
      m.user().GemCount = 5;
      m.Start();
      flowtest::Tap(m.playBtn);
      ASSERT_TRUE(m.HoldUntilStageEnds());
      flowtest::Tap(c.home ? m.result->BtnHome : m.result->BtnNext);
      EXPECT_EQ(m.user().NowStage, OutdoorWorld::MiddleGroundStage);
      EXPECT_EQ(m.stage->NowLevel(), OutdoorWorld::MiddleGroundStage);
      EXPECT_EQ(m.field.world->nowStage, OutdoorWorld::MiddleGroundStage);
      EXPECT_EQ(m.field.outdoor->BottomList[1]->activeSelf(), c.middleGround);
      EXPECT_EQ(m.phase(), c.home ? SceneMain::eStage::title : SceneMain::eStage::game);
      EXPECT_EQ(MainScene::shown(m.title), c.home);
    }
    UserInfo::ResetForTests();
  }
}

TEST_F(SceneMainTest, HomeDuringPlayOrAfterAFailureReloadsTheSameStage) {
  for (bool failed : {false, true}) {
    SCOPED_TRACE(failed ? "from the fail panel" : "during play");
    eng::Scene s;
    {
      MainScene m(s);
      m.user().NowStage = 7;
      m.user().GemCount = 5;
      m.Start();
      flowtest::Tap(m.playBtn);
      m.field.button->OnPress(true);
      flowtest::Run(s, 1.0f);
      m.field.button->OnPress(false);
      ASSERT_LT(m.stage->RollList[0]->AngleSpan(), 360.0f);
      if (failed) {
        m.player->StageFailed();
        Player::NotifyEnemyHit.Raise();
        flowtest::Run(s, 1.6f);
        flowtest::Tap(m.fail->BtnHome);
      } else {
        m.main->GoHome();
      }
      EXPECT_EQ(m.phase(), SceneMain::eStage::title);
      EXPECT_EQ(m.user().NowStage, 7);
      EXPECT_EQ(m.stage->NowLevel(), 7);
      EXPECT_FLOAT_EQ(m.stage->RollList[0]->AngleSpan(), 360.0f);
      EXPECT_TRUE(MainScene::shown(m.title));
      EXPECT_FALSE(MainScene::shown(m.hud));
      flowtest::Run(s, 0.6f);
      EXPECT_FALSE(MainScene::shown(m.fail));
    }
    UserInfo::ResetForTests();
  }
}

TEST_F(SceneMainTest, ItemPickupsRefreshTheHudThroughTheHost) {
  Open(0, 5);
  Play();
  rig->user().AddItem(static_cast<int>(eItem::Bomb), 2);
  EXPECT_FALSE(rig->hud->objIconBtns[3]->activeSelf());
  Player::Host->UpdateUserItem();
  EXPECT_EQ(rig->hud->ItemCnt[3], 2);
  EXPECT_EQ(rig->hud->lblItemCntArray[3]->text(), "2");
  EXPECT_TRUE(rig->hud->objIconBtns[3]->activeSelf());
}

TEST_F(SceneMainTest, TheControllerLeavesTheNotificationsWithItsScene) {
  {
    eng::Scene s;
    MainScene m(s);
    m.Start();
    EXPECT_EQ(Player::NotifyStageClear.Count(), 1);
  }
  EXPECT_EQ(Player::NotifyEnemyHit.Count(), 0);
  EXPECT_EQ(Player::NotifyStageClear.Count(), 0);
  EXPECT_EQ(PanelGame::NotifyTimeOver.Count(), 0);
  EXPECT_EQ(Player::Host, nullptr);
  EXPECT_EQ(SceneMain::Manager, nullptr);
  Player::NotifyEnemyHit.Raise();  // nobody listens: nothing happens
}

}  // namespace
