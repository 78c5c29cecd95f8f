// The title panel: showing and hiding, and the play button with its gem ticket. Through the real
// main scene at a fixed step of 1/60 s.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "flow_test_support.h"
#include "kit/UIInput.h"

using flowtest::MainScene;

namespace {

// The constructor only supplies the stage lines; each test builds its main scene by calling Title.
class PanelTitleTest : public flowtest::FlowTest {
 protected:
  PanelTitleTest() {
    std::vector<std::string> lines;
    for (int i = 0; i < 4; ++i) lines.push_back(flowtest::StageLine(1));
    assets.Stages(lines);
  }
  ~PanelTitleTest() override {
    // The rig refers to the scene, so it is released first; Title keeps the same order.
    rig.reset();
    sc.reset();
  }
  // Builds everything anew, so a test can call it once per case. The old rig and scene go before
  // the profile is reset, and the gems are set before Start so that the title opens with them.
  MainScene& Title(int gems) {
    rig.reset();
    sc.reset();
    UserInfo::ResetForTests();
    sc = std::make_unique<eng::Scene>();
    rig = std::make_unique<MainScene>(*sc);
    rig->user().GemCount = gems;
    rig->Start();
    return *rig;
  }

  std::unique_ptr<eng::Scene> sc;
  std::unique_ptr<MainScene> rig;
};

TEST_F(PanelTitleTest, PlaySpendsOneGemOrStartsFreeWithoutAndStartsTheStage) {
  struct Case {
    // With gems the ticket costs one, down to 1 -> 0. With none the stage still starts and the
    // count stays at 0, not -1.
    int gems, after;
  } cases[] = {{5, 4}, {1, 0}, {0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.gems);
    Title(c.gems);
    // Made after Title, so sounds of the start-up are not counted.
    flowtest::SoundCounter sounds;
    ASSERT_TRUE(kit::UIInput::Tap(*sc, "title.play"));
    EXPECT_EQ(sounds.Clicks(), 1);
    EXPECT_EQ(rig->user().GemCount, c.after);
    // No frame runs after the tap, so phase, panels and player must all have switched within it.
    EXPECT_EQ(rig->phase(), SceneMain::eStage::game);
    EXPECT_FALSE(MainScene::shown(rig->title));
    EXPECT_TRUE(MainScene::shown(rig->hud));
    EXPECT_EQ(rig->player->Status(), Player::eStatus::play);
  }
}

TEST_F(PanelTitleTest, ShowAndHideSwitchTheTitleAtOnce) {
  Title(1);
  rig->title->Hide();
  EXPECT_FALSE(MainScene::shown(rig->title));
  // The button belongs to the hidden title and cannot be tapped. The phase check at the end also
  // confirms that this attempt did not start the stage.
  EXPECT_FALSE(kit::UIInput::Tap(*sc, "title.play"));
  rig->title->Show();
  EXPECT_TRUE(MainScene::shown(rig->title));
  EXPECT_EQ(rig->phase(), SceneMain::eStage::title);
}

}  // namespace
