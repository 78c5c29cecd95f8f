// The record of the main scene's references: a missing required reference (a panel, a part of
// one, or a link between two) is named, the controller refuses an incomplete record (one error
// line per name, and the scene never starts), and a complete record starts the scene without a
// word.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "engine/Log.h"
#include "flow/PanelGame.h"
#include "flow/SceneRefs.h"
#include "flow_test_support.h"
#include "ui/PanelResult.h"
#include "ui/PanelAvatar.h"
#include "ui/PanelAvatarUseMsg.h"
#include "ui/PanelCollection.h"
#include "ui/PanelDaily.h"
#include "ui/PanelJackpot.h"
#include "ui/PanelRating.h"
#include "ui/RandomGiftBox.h"
#include "ui/UIStore.h"

namespace {

using Names = std::vector<std::string>;

// The vectors are compared whole, so both the order and the absence of extra names count. The
// stage's names come first in the full list, which is why that list is built by appending to the
// first. With every panel null, no dotted name such as ResultPanel.NowScoreNum may appear.
TEST(SceneRefsTest, AnEmptyRecordNamesEveryRequiredReferenceInDeclarationOrder) {
  const Names stage{"StageManager", "CollectionManager", "WorldManager", "OutDoor", "KeyPlayer", "PlayButton"};
  EXPECT_EQ(StageRefs{}.Missing(), stage);
  Names all = stage;
  for (const char* n : {"CollectCamera", "TitlePanel", "GamePanel", "FailPanel", "ResultPanel", "ExitPanel",
                        "OptionPanel", "PausePanel", "CommonPanel", "StorePanel", "CollectPanel", "AvatarPanel",
                        "AvatarUseMsgPanel", "DailyPanel", "JackpotPanel", "RatingPanel", "Tape", "GiftBox"})
    all.push_back(n);
  EXPECT_EQ(SceneRefs{}.Missing(), all);
}

class SceneRefsFlowTest : public flowtest::FlowTest {
 protected:
  // One stage line is put into the assets before a test body runs, because each body builds its
  // main scene straight away.
  SceneRefsFlowTest() { assets.Stages({flowtest::StageLine(1)}); }
};

TEST_F(SceneRefsFlowTest, ACompleteRecordStartsTheSceneWithoutAnError) {
  // The capture opens before the scene is built, so an error logged while the references are
  // handed over would be seen as well as one from the start.
  eng::LogCapture log;
  eng::Scene scene;
  flowtest::MainScene m(scene);
  EXPECT_TRUE(m.Refs().Missing().empty());
  m.Start();
  EXPECT_FALSE(log.Contains("missing scene reference"));
  EXPECT_EQ(SceneMain::Manager, m.main);
  EXPECT_TRUE(m.main->started());
}

TEST_F(SceneRefsFlowTest, AMissingReferenceIsNamedAndTheSceneNeverStarts) {
  struct Case {
    const char* name;
    // A plain function pointer: the lambdas below capture nothing and work only on the record
    // passed in, so a case carries no state into the next.
    void (*alter)(SceneRefs&);
    // The expected names in the order they are reported, which need not be the order in which the
    // case clears them.
    Names missing;
  } cases[] = {
      {"a panel", [](SceneRefs& r) { r.PausePanel = nullptr; }, {"PausePanel"}},
      {"a gameplay object", [](SceneRefs& r) { r.PlayButton = nullptr; }, {"PlayButton"}},
      {"the camera and the header",
       [](SceneRefs& r) {
         // Cleared in the reverse of the reported order: CollectCamera is still named first, so
         // the order comes from the record and not from the change.
         r.CommonPanel = nullptr;
         r.CollectCamera = nullptr;
       },
       {"CollectCamera", "CommonPanel"}},
      {"a label of a panel", [](SceneRefs& r) { r.ResultPanel->NowScoreNum = nullptr; }, {"ResultPanel.NowScoreNum"}},
      {"entries of the HUD's lists",
       [](SceneRefs& r) {
         // Two ways for a list to be incomplete: a null entry in the middle and a list that is too
         // short. Both are named by index. Dropping the last view leaves indices 0 and 1, so the
         // entry named is [2].
         r.GamePanel->objIconBtns[2] = nullptr;
         r.GamePanel->ViewTimeLimitList.pop_back();
       },
       {"GamePanel.objIconBtns[2]", "GamePanel.ViewTimeLimitList[2]"}},
      {"a panel that is missing is not looked into", [](SceneRefs& r) { r.FailPanel = nullptr; }, {"FailPanel"}},
      {"links between the panels left unset",
       [](SceneRefs& r) {
         // Here the panels exist and only their links to one another are null. CommonPanel.pause
         // is cleared second but expected last, since the header is declared after the game panel.
         r.TitlePanel->StorePanel = nullptr;
         r.CommonPanel->pause = nullptr;
         r.GamePanel->JackpotPanel = nullptr;
         r.GamePanel->GiftBox = nullptr;
       },
       {"TitlePanel.StorePanel", "GamePanel.JackpotPanel", "GamePanel.GiftBox", "CommonPanel.pause"}},
      {"a link from a panel to the stage left unset", [](SceneRefs& r) { r.GamePanel->KeyPlayer = nullptr; },
       {"GamePanel.KeyPlayer"}},
      {"the store's video look and a tab", [](SceneRefs& r) {
         // The tab is removed after the video look but named before it. ToggleGroup[1] being the
         // missing one means that two tabs are required.
         r.StorePanel->VideoReady = nullptr;
         r.StorePanel->ToggleGroup.pop_back();
       },
       {"StorePanel.ToggleGroup[1]", "StorePanel.VideoReady"}},
      {"the album's close button", [](SceneRefs& r) { r.CollectPanel->BtnClose = nullptr; }, {"CollectPanel.BtnClose"}},
      {"the last avatar and the avatars' message",
       [](SceneRefs& r) {
         // Index 11 is named once the last entry is dropped, so the list has to hold twelve
         // avatars.
         r.AvatarPanel->AvatarList.pop_back();
         r.AvatarPanel->popup = nullptr;
       },
       {"AvatarPanel.AvatarList[11]", "AvatarPanel.popup"}},
      {"the suggestion's way to the avatars", [](SceneRefs& r) { r.AvatarUseMsgPanel->BtnGo = nullptr; },
       {"AvatarUseMsgPanel.BtnGo"}},
      {"a day's caption of the daily reward", [](SceneRefs& r) { r.DailyPanel->NameLabels[2] = nullptr; },
       {"DailyPanel.NameLabels[2]"}},
      {"the jackpot's return button", [](SceneRefs& r) { r.JackpotPanel->ReturnButton = nullptr; },
       {"JackpotPanel.ReturnButton"}},
      {"the rating prompt's button", [](SceneRefs& r) { r.RatingPanel->BtnRate = nullptr; }, {"RatingPanel.BtnRate"}},
      {"the gift box's window and its header", [](SceneRefs& r) {
         r.GiftBox->NoticeWnd = nullptr;
         r.GiftBox->common = nullptr;
       },
       {"GiftBox.NoticeWnd", "GiftBox.common"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    eng::LogCapture log;
    {
      // The inner block destroys the main scene and then the engine scene before the user data is
      // reset below, so nothing of this case is alive at that point.
      eng::Scene scene;
      flowtest::MainScene m(scene, c.alter);
      EXPECT_FALSE(m.wired);
      std::vector<std::string> errors;
      // Only error lines are gathered, so messages of other levels do not disturb the exact
      // comparison that follows.
      for (const auto& line : log.Lines())
        if (line.level == eng::LogLevel::Error) errors.push_back(line.text);
      std::vector<std::string> want;
      for (const std::string& n : c.missing) want.push_back("missing scene reference: " + n);
      EXPECT_EQ(errors, want);
      // Frames run, but the controller and what it was handed stay off: no global start-up, no
      // stage, no subscription, no panel awake.
      m.Start();
      // The second call would expose a start that was merely put off by a frame instead of
      // refused.
      m.Start();
      EXPECT_EQ(SceneMain::Manager, nullptr);
      EXPECT_FALSE(m.main->awoken());
      EXPECT_FALSE(m.main->started());
      EXPECT_FALSE(m.hud->awoken()) << "a panel handed over woke with the scene incomplete";
      EXPECT_EQ(Player::NotifyEnemyHit.Count(), 0);
      EXPECT_EQ(m.stage->NowStage, nullptr);
    }
    // The fixture is set up once for the whole test, not once per case, so the shared user data
    // has to be reset here for the next case to begin clean.
    UserInfo::ResetForTests();
  }
}

}  // namespace
