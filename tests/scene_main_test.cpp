// The main scene controller: start-up and wiring, the stage loaded behind the title, the cycle
// title -> play -> fail or clear -> continue, retry, next stage or home, the failure count, the
// stars and gems of a clear, the race between clear and failure, the interstitial cadence
// ("ADStage"), and the panels around play: the back key at the base and the exit panel, the pause
// and options panels, the header's counters and its pause button. Played through the real
// gameplay objects at a fixed step of 1/60 s.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/BackKeyScript.h"
#include "core/SmartPlayerPrefs.h"
#include "engine/Log.h"
#include "engine/Physics.h"
#include "engine/Prefs.h"
#include "flow_test_support.h"
#include "stage/RollObject.h"
#include "stage/StageItem.h"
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

// ---- the panels around play ----

bool Shown(const eng::Component* c) { return c && c->gameObject().activeSelf(); }
eng::GameObject* BackTop() { return BackKeyScript::GetManager()->nowBackObject; }
bool PauseButtonShown(const MainScene& m) { return m.header->PauseBtn->activeSelf(); }

void PlayIn(MainScene& m) {
  flowtest::Tap(m.playBtn);
  m.scene.Frame(kStep);
}
void ClearIn(MainScene& m) {
  PlayIn(m);
  ASSERT_TRUE(m.HoldUntilStageEnds());
  ASSERT_EQ(m.phase(), SceneMain::eStage::clear);
}

TEST_F(SceneMainTest, StartUpWiresTheHeaderAndTheMenusAndLeavesThemClosed) {
  Build();
  rig->user().CashCount = 12;
  rig->user().GemCount = 7;
  rig->user().JackpotFlag = 1 | 4;
  rig->Start();
  EXPECT_EQ(rig->pause->SM, rig->main);
  EXPECT_EQ(rig->header->pause, rig->pause);
  EXPECT_FALSE(Shown(rig->pause));
  EXPECT_FALSE(Shown(rig->option));
  EXPECT_FALSE(Shown(rig->exit));
  EXPECT_FALSE(ProgramDefine::bGamePause);
  EXPECT_TRUE(Shown(rig->header));
  EXPECT_FALSE(PauseButtonShown(*rig));
  EXPECT_EQ(rig->header->Coin->text(), "12");
  EXPECT_EQ(rig->header->Gem->text(), "7");
  EXPECT_FALSE(rig->header->GemTween->enabled());  // the first display draws no attention
  for (size_t i = 0; i < rig->letters.size(); ++i) EXPECT_EQ(rig->letters[i]->activeSelf(), i == 0 || i == 2) << i;
  EXPECT_EQ(BackTop(), &rig->main->gameObject());  // nothing registered above the base
}

// With no panel holding the back key, it asks to quit, and asks no more on the next press.
TEST_F(SceneMainTest, BackKeyAtTheBaseOpensTheExitPanelAndClosesItAgain) {
  struct Case {
    const char* where;
    void (*setUp)(MainScene&);
    SceneMain::eStage phase;
  } cases[] = {
      {"title", [](MainScene&) {}, SceneMain::eStage::title},
      {"play", [](MainScene& m) { PlayIn(m); }, SceneMain::eStage::game},
      {"result", [](MainScene& m) { ClearIn(m); }, SceneMain::eStage::clear},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.where);
    eng::Scene s;
    {
      MainScene m(s);
      m.user().GemCount = 5;
      m.Start();
      c.setUp(m);
      flowtest::Run(s, 1.0f);
      ASSERT_EQ(BackTop(), &m.main->gameObject());
      flowtest::SoundCounter sounds;

      flowtest::BackKey(s);
      EXPECT_TRUE(m.exit->IsOpen());
      EXPECT_EQ(m.exit->TweenObj->Operation, GrowShrinkTween::eOperationState::grow);
      EXPECT_TRUE(ProgramDefine::bGamePause);
      EXPECT_EQ(sounds.Clicks(), 1);
      EXPECT_EQ(BackTop(), &m.main->gameObject());  // the exit panel does not take the back key
      flowtest::Run(s, 1.0f);
      EXPECT_TRUE(m.exit->IsOpen());

      flowtest::BackKey(s);
      EXPECT_EQ(m.exit->TweenObj->Operation, GrowShrinkTween::eOperationState::shrink);
      EXPECT_FALSE(ProgramDefine::bGamePause);
      EXPECT_EQ(sounds.Clicks(), 2);
      flowtest::Run(s, 1.0f);
      EXPECT_FALSE(m.exit->IsOpen());
      EXPECT_EQ(m.phase(), c.phase);  // the flow itself is untouched
    }
    UserInfo::ResetForTests();
  }
}

// An open pause or options panel holds the back key: the first press closes it, the next one
// reaches the base and asks to quit.
TEST_F(SceneMainTest, WithThePauseOrTheOptionsOpenTheBackKeyClosesThatPanelFirst) {
  struct Case {
    const char* what;
    bool inPlay;                        // opened during play, else at the title
    kit::Button* MainScene::*opener;    // the button that opens it
    eng::Component* (*panel)(MainScene&);
  } cases[] = {
      {"pause", true, &MainScene::pauseBtn, [](MainScene& m) -> eng::Component* { return m.pause; }},
      {"options", false, &MainScene::settingBtn, [](MainScene& m) -> eng::Component* { return m.option; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    eng::Scene s;
    {
      MainScene m(s);
      m.user().GemCount = 5;
      m.Start();
      if (c.inPlay) PlayIn(m);
      flowtest::SoundCounter sounds;
      flowtest::Tap(m.*c.opener);
      eng::Component* panel = c.panel(m);
      EXPECT_TRUE(Shown(panel));
      EXPECT_EQ(sounds.Clicks(), 1);
      EXPECT_EQ(BackTop(), &panel->gameObject());
      flowtest::Run(s, 1.0f);

      flowtest::BackKey(s);
      EXPECT_EQ(sounds.Clicks(), 2);
      EXPECT_FALSE(m.exit->IsOpen());
      EXPECT_EQ(BackTop(), &m.main->gameObject());
      EXPECT_FALSE(ProgramDefine::bGamePause);
      flowtest::Run(s, 1.0f);
      EXPECT_FALSE(Shown(panel));
      EXPECT_EQ(m.phase(), c.inPlay ? SceneMain::eStage::game : SceneMain::eStage::title);

      flowtest::BackKey(s);
      EXPECT_TRUE(m.exit->IsOpen());
      EXPECT_EQ(sounds.Clicks(), 3);
    }
    UserInfo::ResetForTests();
  }
}

TEST_F(SceneMainTest, TheTitlesSettingsButtonGrowsTheOptionsInWithTheirMarks) {
  Open(0);
  for (bool sound : {true, false}) {
    SCOPED_TRACE(sound);
    ProgramDefine::OptionSound = sound;
    flowtest::SoundCounter sounds;
    flowtest::Tap(rig->settingBtn);
    EXPECT_EQ(sounds.Clicks(), sound ? 1 : 0);  // the click follows the sound option
    EXPECT_TRUE(Shown(rig->option));
    EXPECT_EQ(rig->option->TweenObj->Operation, GrowShrinkTween::eOperationState::grow);
    EXPECT_EQ(rig->option->objBGMON->activeSelf(), sound);
    EXPECT_TRUE(Shown(rig->title));  // the options open over the title
    EXPECT_EQ(rig->phase(), SceneMain::eStage::title);
    rig->option->Hide(false);
  }
  ProgramDefine::OptionSound = true;
}

// On a timed stage the count-down stands still while a halting panel is open and runs on, from
// where it stood, once the panel closes.
TEST_F(SceneMainTest, APauseDuringPlayHoldsTheCountDownAndResumingRunsItOn) {
  Open(kTimedStage, 5);
  Play();
  flowtest::Run(scene, 1.0f);  // the time display has come in and started the count-down
  PanelGame* hud = rig->hud;
  ASSERT_TRUE(hud->bStartTime);
  struct Case {
    const char* how;
    std::function<void()> halt;
    std::function<void()> resume;
  };
  auto pauseBtn = [&] { flowtest::Tap(rig->pauseBtn); };
  auto continueBtn = [&] { flowtest::Tap(rig->pause->BtnContinue); };
  auto backKey = [&] { flowtest::BackKey(scene); };
  const Case cases[] = {
      {"pause button, continue", pauseBtn, continueBtn},
      {"pause button, back key", pauseBtn, backKey},
      {"back key: exit panel, back key", backKey, backKey},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    c.halt();
    ASSERT_TRUE(ProgramDefine::bGamePause);
    const float left = hud->delta;
    const std::string shown = hud->lblTimeLimit->text();
    flowtest::Run(scene, 3.0f);
    EXPECT_FLOAT_EQ(hud->delta, left);
    EXPECT_EQ(hud->lblTimeLimit->text(), shown);

    c.resume();
    EXPECT_FALSE(ProgramDefine::bGamePause);
    EXPECT_FALSE(Shown(rig->pause));
    EXPECT_TRUE(hud->bStartTime);
    EXPECT_NEAR(hud->delta, left, kStep + 1e-4f);  // no fresh time limit on a resume
    EXPECT_EQ(rig->phase(), SceneMain::eStage::game);
    EXPECT_TRUE(Shown(hud));
    flowtest::Run(scene, 1.0f);
    EXPECT_NEAR(hud->delta, left - 1.0f, 2 * kStep + 1e-4f);
    flowtest::Run(scene, 0.6f);  // an exit panel shrinks out
  }
  EXPECT_EQ(rig->player->Status(), Player::eStatus::play);
}

TEST_F(SceneMainTest, HomeFromThePauseReloadsTheStageForTheTitle) {
  Open(7, 5);
  Play();
  rig->field.button->OnPress(true);
  flowtest::Run(scene, 1.0f);
  rig->field.button->OnPress(false);
  ASSERT_LT(Arc(), 360.0f);
  flowtest::Tap(rig->pauseBtn);
  ASSERT_TRUE(Shown(rig->pause));
  EXPECT_EQ(rig->pauseLevel->text(), "008");
  flowtest::SoundCounter sounds;
  eng::LogCapture log;

  flowtest::Tap(rig->pause->BtnHome);
  EXPECT_EQ(sounds.Clicks(), 1);
  EXPECT_EQ(log.Count("GameContinue"), 0u);
  EXPECT_EQ(rig->phase(), SceneMain::eStage::title);
  EXPECT_EQ(rig->user().NowStage, 7);
  EXPECT_EQ(rig->stage->NowLevel(), 7);
  EXPECT_FLOAT_EQ(Arc(), 360.0f);
  EXPECT_EQ(rig->user().GemCount, 4);  // the ticket is spent
  EXPECT_FALSE(Shown(rig->pause));
  EXPECT_FALSE(ProgramDefine::bGamePause);
  EXPECT_EQ(BackTop(), &rig->main->gameObject());
  EXPECT_FALSE(PauseButtonShown(*rig));
  EXPECT_TRUE(Shown(rig->title));
  EXPECT_FALSE(Shown(rig->hud));
}

// Home over the result, with the exit confirmation open, closes it and lets play run again.
TEST_F(SceneMainTest, HomeClosesAnOpenExitPanelAndLiftsItsPause) {
  Open(0, 5);
  ClearIn(*rig);
  flowtest::BackKey(scene);
  ASSERT_TRUE(rig->exit->IsOpen());
  flowtest::Run(scene, 1.0f);
  flowtest::Tap(rig->result->BtnHome);
  EXPECT_EQ(rig->phase(), SceneMain::eStage::title);
  EXPECT_FALSE(ProgramDefine::bGamePause);
  EXPECT_EQ(rig->exit->TweenObj->Operation, GrowShrinkTween::eOperationState::shrink);
  flowtest::Run(scene, 1.0f);
  EXPECT_FALSE(rig->exit->IsOpen());
}

// The header shows the wallet after each change: the ticket, pickups taken by the straw, a paid
// continue, the star gems of a clear.
TEST_F(SceneMainTest, TheHeadersCountersFollowTheTicketThePickupsAndAClear) {
  Open(0, 5);
  auto pickup = [&](StageItem::stageItemType type) {
    for (StageItem* i : rig->field.pickups)
      if (i->ItemType == type) {
        rig->player->HitCol(*i->gameObject().GetComponent<eng::Collider>());
        return;
      }
    ADD_FAILURE() << "no pickup of that kind";
  };
  struct Step {
    const char* what;
    std::function<void()> act;
    const char* coins;
    const char* gems;
    bool coinTween, gemTween;
  } steps[] = {
      {"title", [] {}, "0", "5", false, false},
      {"ticket", [&] { Play(); }, "0", "4", false, true},
      {"coin", [&] { pickup(StageItem::stageItemType::coin); }, "1", "4", true, false},
      {"gem", [&] { pickup(StageItem::stageItemType::gem); }, "1", "5", false, true},
      {"enemy hit", [&] { EnemyHit(); }, "1", "5", false, false},
      {"paid continue", [&] { flowtest::Tap(rig->fail->BtnContinue); }, "1", "2", false, true},
      {"clear, two stars", [&] { ASSERT_TRUE(rig->HoldUntilStageEnds()); }, "1", "4", false, true},
  };
  for (const auto& st : steps) {
    SCOPED_TRACE(st.what);
    st.act();
    EXPECT_EQ(rig->header->Coin->text(), st.coins);
    EXPECT_EQ(rig->header->Gem->text(), st.gems);
    EXPECT_EQ(std::to_string(rig->user().CashCount), st.coins);
    EXPECT_EQ(std::to_string(rig->user().GemCount), st.gems);
    EXPECT_EQ(rig->header->CoinTween->enabled(), st.coinTween);
    EXPECT_EQ(rig->header->GemTween->enabled(), st.gemTween);
    flowtest::Run(scene, 1.5f);  // the attention tweens play out
  }
}

// The pause button is there only while a stage runs: not at the title, not over the fail panel
// (where the pause's continue would skip the paid continue) nor over the result (where it would
// resume a cleared stage), and back as soon as play goes on.
TEST_F(SceneMainTest, ThePauseButtonIsShownOnlyInPlay) {
  Open(0, 30);
  struct Step {
    const char* what;
    std::function<void()> act;
    SceneMain::eStage phase;
    bool button;
  } steps[] = {
      {"title", [] {}, SceneMain::eStage::title, false},
      {"play", [&] { Play(); }, SceneMain::eStage::game, true},
      {"enemy hit", [&] { EnemyHit(); }, SceneMain::eStage::fail, false},
      {"continue", [&] { flowtest::Tap(rig->fail->BtnContinue); }, SceneMain::eStage::game, true},
      {"clear", [&] { ASSERT_TRUE(rig->HoldUntilStageEnds()); }, SceneMain::eStage::clear, false},
      {"next stage", [&] { flowtest::Tap(rig->result->BtnNext); }, SceneMain::eStage::game, true},
      {"time over", [&] { rig->main->NofityTimeOver(); }, SceneMain::eStage::fail, false},
      {"retry", [&] { flowtest::Tap(rig->fail->BtnRetry); }, SceneMain::eStage::game, true},
      {"home", [&] { rig->main->GoHome(); }, SceneMain::eStage::title, false},
  };
  for (const auto& st : steps) {
    SCOPED_TRACE(st.what);
    st.act();
    ASSERT_EQ(rig->phase(), st.phase);
    EXPECT_EQ(PauseButtonShown(*rig), st.button);
    flowtest::Run(scene, 1.6f);  // panels come in and go out
    const int gems = rig->user().GemCount;
    flowtest::Tap(rig->pauseBtn);
    EXPECT_EQ(Shown(rig->pause), st.button);
    if (Shown(rig->pause)) {
      flowtest::Tap(rig->pause->BtnContinue);
      EXPECT_FALSE(Shown(rig->pause));
    }
    EXPECT_EQ(rig->phase(), st.phase);
    EXPECT_EQ(rig->user().GemCount, gems);
  }
}

// A failure during a pause (the straw was out when the pause came) closes the pause, so the pause
// cannot continue the failed stage; an open exit panel stays, and so does its pause flag.
TEST_F(SceneMainTest, AFailureWhileHaltedClosesThePauseButNotTheExitPanel) {
  struct Case {
    bool byExit;
  } cases[] = {{false}, {true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.byExit ? "exit panel" : "pause");
    eng::Scene s;
    {
      MainScene m(s);
      m.user().GemCount = 5;
      m.Start();
      PlayIn(m);
      if (c.byExit)
        flowtest::BackKey(s);
      else
        flowtest::Tap(m.pauseBtn);
      ASSERT_TRUE(ProgramDefine::bGamePause);
      m.player->StageFailed();
      Player::NotifyEnemyHit.Raise();
      EXPECT_EQ(m.phase(), SceneMain::eStage::fail);
      EXPECT_FALSE(Shown(m.pause));
      EXPECT_FALSE(PauseButtonShown(m));
      EXPECT_EQ(m.exit->IsOpen(), c.byExit);
      EXPECT_EQ(ProgramDefine::bGamePause, c.byExit);
      EXPECT_EQ(BackTop(), &m.fail->gameObject());
    }
    // The fail panel was still coming in: the flags it and the exit panel hold go with the scene.
    UserInfo::ResetForTests();
    ProgramDefine::bGamePause = false;
    ProgramDefine::InputEnable = true;
  }
}

}  // namespace
