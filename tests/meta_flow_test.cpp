// The meta-game's panels in the main scene as the program builds it: the avatar suggestion after a
// next stage (at 29 and 30 gems, once, never with an interstitial or before a timed stage), the
// album opening a collectible won at a clear and opened from the result (closing at once, the
// reward shown again), the store from the header during play (the HUD's timers stand still) and
// over the pause panel (play stays paused once it closes), an avatar chosen from the pause panel,
// every avatar's price and the reports of its use, and going home closing what is open.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Draw.h"
#include "flow/PanelGame.h"
#include "services/CustomAnalytics.h"
#include "stage/MineObject.h"
#include "ui/PanelResult.h"
#include "stage/CollectionMgr.h"
#include "stage/CollectionObj.h"
#include "ui/AvatarItem.h"
#include "ui/CollectItem.h"
#include "ui/PanelAvatar.h"
#include "ui/PanelAvatarUseMsg.h"
#include "ui/PanelCollection.h"
#include "ui/PanelPause.h"
#include "ui/Popup.h"
#include "ui/UIStore.h"
#include "wired_scene_support.h"

namespace {

class MetaFlowTest : public wiretest::WiredSceneTest {
 protected:
  static bool Shown(const eng::Component* c) { return c->gameObject().activeSelf(); }
  const SceneRefs& refs() const { return game_->refs; }
  // From the title of `stage` with `gems`: play, clear with three stars, let the result count up.
  void ClearFromTitle(int stage, int gems) {
    Open(stage, gems);
    PlayAndClear();
    Run(3);
  }
  // One second into a timed stage, with 20 gems.
  void IntoATimedStage() {
    std::vector<std::string> lines(12, wiretest::kTimedStage);
    Stages(lines);
    Open(0, 20);
    ASSERT_TRUE(Tap("title.play"));
    Run(1);
  }
};

// The gems held when the suggestion is asked, after the next stage's ticket of one gem.
TEST_F(MetaFlowTest, TheSuggestionAt29And30GemsAfterANextStageAndNeverAgain) {
  struct Case {
    int gems;
    bool shown;
  } cases[] = {{29, false}, {30, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.gems);
    eng::Prefs::DeleteAll();
    ClearFromTitle(0, 5);
    user().GemCount = c.gems + 1;
    ASSERT_TRUE(Tap("result.next"));
    Run(0.6);
    EXPECT_EQ(user().GemCount, c.gems);
    EXPECT_EQ(Shown(refs().AvatarUseMsgPanel), c.shown);
    EXPECT_EQ(user().AvatarChangeCount, c.shown ? 1 : 0);
  }
  // Not taken up: closed, and with more gems at the next stage, and after a restart, it stays away.
  ASSERT_TRUE(Tap("avatarmsg.close"));
  Run(0.6);
  EXPECT_FALSE(Shown(refs().AvatarUseMsgPanel));
  ClearStage();
  Run(3);
  user().GemCount = 100;
  ASSERT_TRUE(Tap("result.next"));
  Run(0.6);
  EXPECT_FALSE(Shown(refs().AvatarUseMsgPanel));
  ClearFromTitle(2, 100);
  ASSERT_TRUE(Tap("result.next"));
  Run(0.6);
  EXPECT_FALSE(Shown(refs().AvatarUseMsgPanel));
}

// With the interstitial of that move shown, or the next stage timed, the profile is not even asked.
TEST_F(MetaFlowTest, NoSuggestionWithAnInterstitialOrBeforeATimedStage) {
  std::vector<std::string> lines(12, wiretest::kPlainStage);
  lines[2] = wiretest::kTimedStage;
  Stages(lines);
  ClearFromTitle(5, 40);  // the next stage, index 6, is due for an interstitial
  ASSERT_TRUE(Tap("result.next"));
  Run(2);
  EXPECT_EQ(ads().showing(), LocalAdService::Card::Interstitial);
  EXPECT_FALSE(Shown(refs().AvatarUseMsgPanel));
  EXPECT_EQ(user().AvatarChangeCount, 0);

  ClearFromTitle(1, 40);  // the next stage, index 2, is timed
  ASSERT_TRUE(Tap("result.next"));
  Run(0.6);
  EXPECT_FALSE(Shown(refs().AvatarUseMsgPanel));
  EXPECT_EQ(user().AvatarChangeCount, 0);
}

TEST_F(MetaFlowTest, TheSuggestionLeadsToTheAvatarPanel) {
  ClearFromTitle(0, 40);
  ASSERT_TRUE(Tap("result.next"));
  Run(0.6);
  ASSERT_TRUE(Tap("avatarmsg.go"));
  EXPECT_FALSE(Shown(refs().AvatarUseMsgPanel));
  Run(0.6);
  ASSERT_TRUE(Tap("avatar.item1"));  // 30 gems
  EXPECT_EQ(user().MineObjectID, 1);
  EXPECT_EQ(refs().KeyPlayer->Avata, refs().KeyPlayer->MineList[1]);
}

TEST_F(MetaFlowTest, TheAlbumOpensTheCollectibleOfAClearAndComesFromTheResult) {
  Open(0, 5);
  // Set up once from the title, so that the clear opens the entry at once.
  ASSERT_TRUE(Tap("title.collection"));
  Run(0.6);
  EXPECT_EQ(game_->meta.collectionCount->text(), "0/100");
  ASSERT_TRUE(Tap("collection.close"));
  Run(0.6);
  const CollectionObj* reward = refs().CollectionManager->NowCollection;
  ASSERT_NE(reward, nullptr);
  ASSERT_EQ(reward->CollType, CollectionObj::eCollType::def);
  const int id = reward->ColID;
  PlayAndClear();
  EXPECT_TRUE(refs().CollectPanel->CollectList[static_cast<size_t>(id - 1)]->bOpen);
  Run(3);
  EXPECT_TRUE(refs().CollectCamera->enabled());
  ASSERT_TRUE(Tap("result.collection"));
  EXPECT_FALSE(refs().CollectCamera->enabled());
  Run(0.6);
  EXPECT_EQ(game_->meta.collectionCount->text(), "1/100");
  ASSERT_TRUE(Tap("collection.close"));
  EXPECT_FALSE(Shown(refs().CollectPanel));  // at once
  EXPECT_TRUE(refs().CollectCamera->enabled());
  EXPECT_TRUE(Shown(refs().ResultPanel));
  EXPECT_TRUE(Tap("result.next"));
}

TEST_F(MetaFlowTest, TheStoreFromTheHeaderDuringPlayStopsTheHudsTimers) {
  IntoATimedStage();
  const float left = refs().GamePanel->delta;
  ASSERT_TRUE(Tap("header.store"));
  Run(2);
  EXPECT_TRUE(ProgramDefine::bGamePause);
  EXPECT_FLOAT_EQ(refs().GamePanel->delta, left);
  ASSERT_TRUE(Tap("store.buy0"));  // two speed-ups for ten gems
  EXPECT_EQ(user().ItemArray[0], 2);
  EXPECT_EQ(game_->itemCounts[0]->text(), "2");
  ASSERT_TRUE(Tap("popup.close"));
  Run(0.6);
  ASSERT_TRUE(Tap("store.close"));
  Run(0.6);
  EXPECT_FALSE(ProgramDefine::bGamePause);
  Run(1);
  EXPECT_LT(refs().GamePanel->delta, left);
}

TEST_F(MetaFlowTest, TheStoreFromTheHeaderOverThePausePanelLeavesPlayPausedWhenItCloses) {
  IntoATimedStage();
  ASSERT_TRUE(Tap("header.pause"));
  const float left = refs().GamePanel->delta;
  for (const char* close : {"store.close", "back"}) {
    ASSERT_TRUE(Tap("header.store"));
    Run(0.6);
    if (std::string(close) == "back")
      svctest::PressBack(*scene_);
    else
      ASSERT_TRUE(Tap(close));
    Run(0.6);
    EXPECT_FALSE(Shown(refs().StorePanel)) << close;
    EXPECT_TRUE(Shown(refs().PausePanel)) << close;
    EXPECT_TRUE(ProgramDefine::bGamePause) << close << ": the pause panel is still open";
    Run(1);
    EXPECT_FLOAT_EQ(refs().GamePanel->delta, left) << close << ": the stage's time stands still";
  }
  ASSERT_TRUE(Tap("pause.continue"));
  EXPECT_FALSE(ProgramDefine::bGamePause);
  Run(1);
  EXPECT_LT(refs().GamePanel->delta, left);
}

TEST_F(MetaFlowTest, AnAvatarChosenFromThePausePanelIsTheOneInPlay) {
  Open(0, 5);
  user().AvatarArray[4] = 1;
  ASSERT_TRUE(Tap("title.play"));
  Run(0.5);
  ASSERT_TRUE(Tap("header.pause"));
  ASSERT_TRUE(Tap("pause.avatar"));
  Run(0.6);
  ASSERT_TRUE(Tap("avatar.item4"));
  EXPECT_EQ(user().MineObjectID, 4);
  EXPECT_EQ(refs().KeyPlayer->Avata, refs().KeyPlayer->MineList[4]);
  EXPECT_TRUE(refs().KeyPlayer->MineList[4]->gameObject().activeSelf());
  EXPECT_FALSE(refs().KeyPlayer->MineList[0]->gameObject().activeSelf());
  ASSERT_TRUE(Tap("avatar.close"));
  Run(0.6);
  EXPECT_TRUE(Tap("pause.continue"));
}

TEST_F(MetaFlowTest, GoingHomeClosesTheStoreTheAlbumAndTheAvatars) {
  Open(0, 5);
  refs().StorePanel->Show(false);
  refs().CollectPanel->Show(false);
  refs().AvatarPanel->Show(false);
  main().GoHome();
  Run(0.6);
  EXPECT_FALSE(Shown(refs().StorePanel));
  EXPECT_FALSE(Shown(refs().CollectPanel));
  EXPECT_FALSE(Shown(refs().AvatarPanel));
  EXPECT_TRUE(Tap("title.play"));
}

// Every avatar at its listed price in the scene the program builds: one short buys nothing and
// says which money is missing, exactly the price buys it; the purchase and every later choice of
// an owned avatar (the first one's too) are reported as that avatar put to use.
TEST_F(MetaFlowTest, EachAvatarCostsItsListedPriceAndEveryUseIsReported) {
  const struct {
    int id;
    eMoneyType money;
    int price;
  } avatars[] = {
      {1, eMoneyType::Gem, 30},   {2, eMoneyType::Cash, 10},  {3, eMoneyType::Gem, 60},  {4, eMoneyType::Cash, 20},
      {5, eMoneyType::Gem, 100},  {6, eMoneyType::Cash, 35},  {7, eMoneyType::Gem, 150}, {8, eMoneyType::Cash, 50},
      {9, eMoneyType::Gem, 250},  {10, eMoneyType::Cash, 80}, {11, eMoneyType::Gem, 400},
  };
  Open(0, 0);
  LocalAnalyticsSink& sink = *CustomAnalytics::LocalSink();
  // The avatars reported put to use since the last look.
  auto used = [&sink] {
    std::vector<int> ids;
    for (const AnalyticsEvent& e : sink.Events())
      if (e.name == "use_avatar") ids.push_back(e.params.at(0).second);
    sink.Clear();
    return ids;
  };
  auto closePopup = [this] {
    ASSERT_TRUE(Tap("popup.close"));
    Run(0.6);
  };
  ASSERT_TRUE(Tap("title.avatar"));
  Run(0.6);
  PanelAvatar& panel = *refs().AvatarPanel;
  EXPECT_EQ(panel.AvatarList[0]->m_MyStatus, AvatarItem::eStatus::Use) << "the first is free and in use";
  for (const auto& a : avatars) {
    SCOPED_TRACE(a.id);
    const AvatarItem& entry = *panel.AvatarList[static_cast<size_t>(a.id)];
    const std::string button = "avatar.item" + std::to_string(a.id);
    ASSERT_EQ(entry.m_MyStatus, AvatarItem::eStatus::Lock);
    EXPECT_EQ(entry.lblPrice->text(), std::to_string(a.price));
    EXPECT_EQ(entry.m_eMoney, a.money);
    int& money = a.money == eMoneyType::Gem ? user().GemCount : user().CashCount;
    used();

    money = a.price - 1;
    ASSERT_TRUE(Tap(button));
    EXPECT_EQ(game_->popup->Msg->text(),
              LangManager::GetString(a.money == eMoneyType::Gem ? eStringIndex::MsgNoGem : eStringIndex::MsgNoCoin));
    EXPECT_EQ(entry.m_MyStatus, AvatarItem::eStatus::Lock);
    EXPECT_EQ(money, a.price - 1);
    EXPECT_EQ(used(), std::vector<int>{});
    closePopup();

    money = a.price;
    ASSERT_TRUE(Tap(button));
    EXPECT_EQ(entry.m_MyStatus, AvatarItem::eStatus::Use);
    EXPECT_EQ(money, 0);
    EXPECT_EQ(user().MineObjectID, a.id);
    closePopup();
    // Chosen again, owned: the first one, then this one.
    ASSERT_TRUE(Tap("avatar.item0"));
    EXPECT_EQ(user().MineObjectID, 0);
    ASSERT_TRUE(Tap(button));
    EXPECT_EQ(user().MineObjectID, a.id);
    EXPECT_EQ(money, 0) << "a choice costs nothing";
    EXPECT_EQ(used(), (std::vector<int>{a.id, 0, a.id}));
  }
}

}  // namespace
