// The play button: presses and releases reach the player line, the press hint shows in the first
// two stages until the first press, it is placed over the player once, and switching the button
// off clears the player's wait-for-release.
#include <gtest/gtest.h>

#include "core/UserInfo.h"
#include "core_test_support.h"
#include "engine/Draw.h"
#include "engine/Object.h"
#include "kit/Button.h"
#include "stage/Player.h"
#include "stage/PlayerButton.h"

namespace {

class PlayerButtonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UserInfo::Init();
    eng::Scene::BuildScope build(scene);
    eng::GameObject* p = scene.CreateObject("Player");
    p->transform.localPosition = {2, 3, 0};
    player = p->AddComponent<Player>();

    auto* world = scene.CreateObject("MainCamera")->AddComponent<eng::Camera>();
    world->space = eng::DrawSpace::World;
    world->pixelsPerUnit = 27;
    auto* ui = scene.CreateObject("UICamera")->AddComponent<eng::Camera>();
    ui->space = eng::DrawSpace::Interface;
    ui->pixelsPerUnit = 1;

    eng::GameObject* b = scene.CreateObject("PlayButton");
    widget = b->AddComponent<kit::Button>();
    button = b->AddComponent<PlayerButton>();
    button->KeyPlayer = player;
    hint = scene.CreateObject("PressHint");
    button->PressHelpBtn = hint;
  }

  coretest::FoundationEnv env;
  eng::Scene scene;
  Player* player = nullptr;
  kit::Button* widget = nullptr;
  PlayerButton* button = nullptr;
  eng::GameObject* hint = nullptr;
};

}  // namespace

TEST_F(PlayerButtonTest, PressAndReleaseReachThePlayer) {
  button->OnPress(true);
  EXPECT_TRUE(player->BtnPressed);
  button->OnPress(false);
  EXPECT_FALSE(player->BtnPressed);
}

TEST_F(PlayerButtonTest, TheKitButtonOnTheSameObjectFeedsThePlayer) {
  UserInfo::Manager->NowStage = 0;
  button->Show();
  widget->Press();
  EXPECT_TRUE(player->BtnPressed);
  EXPECT_FALSE(hint->activeSelf());
  widget->Release(true);
  EXPECT_FALSE(player->BtnPressed);
}

TEST_F(PlayerButtonTest, HintShowsOnlyInTheFirstTwoStagesUntilTheFirstPress) {
  struct Case {
    int stage;
    bool hintShown;
  };
  const Case cases[] = {{0, true}, {1, true}, {2, false}, {3, false}, {57, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stage);
    UserInfo::Manager->NowStage = c.stage;
    hint->SetActive(!c.hintShown);
    button->Show();
    EXPECT_EQ(hint->activeSelf(), c.hintShown);
    EXPECT_EQ(button->bShowPressMe, c.hintShown);
    // Shown again (the HUD shows the button at every stage start): same answer.
    button->Show();
    EXPECT_EQ(hint->activeSelf(), c.hintShown);
  }
}

TEST_F(PlayerButtonTest, FirstPressOrReleaseRemovesTheHint) {
  for (bool firstEvent : {true, false}) {
    SCOPED_TRACE(firstEvent ? "press" : "release");
    UserInfo::Manager->NowStage = 0;
    button->Show();
    ASSERT_TRUE(hint->activeSelf());
    button->OnPress(firstEvent);
    EXPECT_FALSE(hint->activeSelf());
    EXPECT_FALSE(button->bShowPressMe);
    // Later events leave it alone (the hint may be shown again only by Show).
    hint->SetActive(true);
    button->OnPress(!firstEvent);
    EXPECT_TRUE(hint->activeSelf());
    hint->SetActive(false);
  }
}

TEST_F(PlayerButtonTest, HintIsPlacedOverThePlayerOnceAtTheFirstShow) {
  button->Show();
  // World (2, 3) is 54 px right and 81 px up of the screen centre; the interface camera (centre
  // (0, 0), 1 px per unit) puts that point at (54, 81).
  const eng::Vec3 at = hint->transform.position();
  EXPECT_NEAR(at.x, 54, 1e-3f);
  EXPECT_NEAR(at.y, 81, 1e-3f);
  EXPECT_FLOAT_EQ(at.z, 0);
  EXPECT_FALSE(button->bFirstTime);
  player->transform().localPosition = {-4, 0, 0};
  button->Show();
  EXPECT_NEAR(hint->transform.position().x, 54, 1e-3f);
}

TEST_F(PlayerButtonTest, ShowSwitchesTheButtonOn) {
  button->gameObject().SetActive(false);
  button->Show();
  EXPECT_TRUE(button->gameObject().activeSelf());
}

TEST_F(PlayerButtonTest, SwitchingTheButtonOffClearsTheWaitForRelease) {
  player->BtnInit = true;
  button->gameObject().SetActive(false);
  EXPECT_FALSE(player->BtnInit);
  // Shown again, the next press counts at once.
  button->Show();
  button->OnPress(true);
  EXPECT_TRUE(player->BtnPressed);
}

TEST_F(PlayerButtonTest, WithoutPlayerOrHintNothingFails) {
  button->KeyPlayer = nullptr;
  button->PressHelpBtn = nullptr;
  button->Show();
  button->OnPress(true);
  button->gameObject().SetActive(false);
  EXPECT_FALSE(button->bShowPressMe);
}
