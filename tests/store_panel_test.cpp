// The store: every button of both tabs with exactly the price and one short, the tab kept between
// openings, the pause while it is open, the avatar link; the rewarded video's ten-minute wait
// (twice within it, across a restart, a stored end in the past, a stored text that is no time),
// its count-down label, and its answer arriving after the store has closed.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "engine/Prefs.h"
#include "meta_panels_test_support.h"

namespace {

class StorePanelTest : public metatest::MetaPanelsTest {
 protected:

  void Open(UIStore* s = nullptr) {
    (s ? s : store)->Show(false);
    sounds.Clear();
  }
  void Tab(int i) { ASSERT_TRUE(kit::UIInput::Tap(scene, i == 0 ? "store.tab_item" : "store.tab_bonus")); }
  std::array<int, 4> Items() const { return user().ItemArray; }
  static std::string Stored() { return eng::Prefs::GetString(UIStore::NextADShowTimeKey, "?"); }

  std::vector<std::function<void(bool)>>& videos = reports.videos;
};

// Each button of both tabs: with exactly the price it pays and grants, saved at once; one short it
// shows its pop-up and changes nothing.
TEST_F(StorePanelTest, EveryBuyButtonWithExactlyThePriceAndOneShort) {
  struct Case {
    const char* button;
    int tab;
    bool gems;  // paid in gems, else coins
    int price;
    std::array<int, 4> items;  // granted
    int gemsGranted;
    eSound sound;
    const char* event;  // analytics, or ""
  } cases[] = {
      {"store.buy0", 0, true, 10, {2, 0, 0, 0}, 0, eSound::item_buy, "buy_item index=0"},
      {"store.buy1", 0, true, 20, {0, 2, 0, 0}, 0, eSound::item_buy, "buy_item index=1"},
      {"store.buy2", 0, false, 5, {0, 0, 1, 0}, 0, eSound::item_buy, "buy_item index=2"},
      {"store.buy3", 0, false, 7, {0, 0, 0, 1}, 0, eSound::item_buy, "buy_item index=3"},
      {"store.gems", 1, false, 5, {0, 0, 0, 0}, 50, eSound::gem_get, ""},
      {"store.set", 1, true, 100, {3, 1, 1, 1}, 0, eSound::item_buy, "buy_item index=5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    Open();
    Tab(c.tab);
    int& money = c.gems ? user().GemCount : user().CashCount;
    user().GemCount = user().CashCount = 0;
    user().ItemArray = {};
    money = c.price - 1;
    const size_t events = Events().size();
    sounds.Clear();
    ASSERT_TRUE(kit::UIInput::Tap(scene, c.button));
    EXPECT_EQ(PopupText(), Text(c.gems ? eStringIndex::MsgNoGem : eStringIndex::MsgNoCoin));
    EXPECT_EQ(money, c.price - 1);
    EXPECT_EQ(Items(), (std::array<int, 4>{}));
    EXPECT_EQ(sounds.Count(c.sound), 0);
    EXPECT_EQ(Events().size(), events);
    popup->Hide(false);

    money = c.price;
    wallet = {};
    ASSERT_TRUE(kit::UIInput::Tap(scene, c.button));
    EXPECT_EQ(PopupText(), Text(eStringIndex::MsgBuyComplete));
    EXPECT_EQ(money, c.gems ? 0 : 0);
    EXPECT_EQ(user().GemCount, c.gemsGranted);
    EXPECT_EQ(Items(), c.items);
    EXPECT_EQ(sounds.Count(c.sound), 1);
    EXPECT_EQ(wallet.coinGem, 1);
    EXPECT_EQ(wallet.items, (c.items == std::array<int, 4>{}) ? 0 : 1);
    if (*c.event)
      EXPECT_EQ(LastEvent(), c.event);
    else
      EXPECT_EQ(Events().size(), events);
    // Saved at once.
    UserInfo::ResetForTests();
    UserInfo::Init();
    EXPECT_EQ(Items(), c.items);
    EXPECT_EQ(user().GemCount, c.gemsGranted);
    popup->Hide(false);
    store->Hide(false);
  }
}

TEST_F(StorePanelTest, TheBonusTabsFourthButtonOnlyLogsAndNoTabMeansNoPurchase) {
  user().GemCount = user().CashCount = 1000;
  Open();
  Tab(1);
  store->OnBtnBuyItem4();
  EXPECT_EQ(user().GemCount, 1000);
  EXPECT_EQ(user().CashCount, 1000);
  EXPECT_FALSE(Shown(popup));
  // With no tab on, the buttons do nothing but log.
  for (kit::Toggle* t : store->ToggleGroup) t->Set(false, false);
  store->OnBtnBuyItem1();
  store->OnBtnBuyItem3();
  EXPECT_EQ(user().GemCount, 1000);
  EXPECT_EQ(user().CashCount, 1000);
  EXPECT_FALSE(Shown(popup));
}

TEST_F(StorePanelTest, TheLabelsTheTabKeptThePauseAndTheAvatarLink) {
  Open();
  EXPECT_TRUE(ProgramDefine::bGamePause);
  EXPECT_EQ(Top(), &store->gameObject());
  EXPECT_TRUE(store->TabPages[0]->activeSelf());
  EXPECT_FALSE(store->TabPages[1]->activeSelf());
  EXPECT_EQ(store->BonusLabels[0]->text(), "50 Gems");
  EXPECT_EQ(store->BonusLabels[1]->text(), "5 Gems");
  EXPECT_EQ(store->lblTimeLimit->text(), "10:00");
  Tab(1);
  EXPECT_EQ(sounds.Clicks(), 1);
  EXPECT_TRUE(store->TabPages[1]->activeSelf());
  ASSERT_TRUE(kit::UIInput::Tap(scene, "store.close"));
  EXPECT_FALSE(ProgramDefine::bGamePause);
  Run(0.6f);
  EXPECT_FALSE(Shown(store));
  Open();
  EXPECT_TRUE(store->TabPages[1]->activeSelf());  // the tab of the last visit
  ASSERT_TRUE(kit::UIInput::Tap(scene, "store.avatar"));
  EXPECT_TRUE(Shown(avatar));
  EXPECT_EQ(Top(), &avatar->gameObject());
  flowtest::BackKey(scene);
  Run(0.6f);
  EXPECT_TRUE(Shown(store));
  flowtest::BackKey(scene);
  Run(0.6f);
  EXPECT_FALSE(Shown(store));
  EXPECT_FALSE(ProgramDefine::bGamePause);
}

// Twice within ten minutes starts one video, also after the program started again in between; the
// stored end is a plain ISO local time.
TEST_F(StorePanelTest, TheVideoTwiceWithinTenMinutesAcrossARestart) {
  Open();
  Tab(1);
  ASSERT_TRUE(kit::UIInput::Tap(scene, "store.video"));
  ASSERT_EQ(videos.size(), 1u);
  EXPECT_EQ(Stored(), "2024-06-01T12:10:00");
  EXPECT_EQ(store->lblTimeLimit->text(), "10:00");
  Run(1.0f);
  EXPECT_EQ(store->lblTimeLimit->text(), "09:59");
  sounds.Clear();
  ASSERT_TRUE(kit::UIInput::Tap(scene, "store.video"));
  EXPECT_EQ(videos.size(), 1u);
  EXPECT_EQ(sounds.Clicks(), 1);
  store->OnBtnHide();
  Run(0.6f);

  // Four minutes later, in a program started again.
  clock->Advance(4 * 60);
  UIStore* again = BuildStore();
  again->HideNormal();
  Open(again);
  ASSERT_TRUE(kit::UIInput::Tap(scene, "store.tab_bonus"));
  EXPECT_NEAR(again->NextADShowTime, 6 * 60 - 1.6f, 0.1f);
  EXPECT_EQ(again->lblTimeLimit->text(), "05:58");
  again->OnBtnBuyItem2();
  EXPECT_EQ(videos.size(), 1u);
  // The wait runs out while the store is open: the key is emptied and the video may come again.
  Run(6 * 60);
  EXPECT_EQ(again->NextADShowTime, 0);
  EXPECT_EQ(Stored(), "");
  EXPECT_EQ(again->lblTimeLimit->text(), "10:00");
  again->OnBtnBuyItem2();
  EXPECT_EQ(videos.size(), 2u);
}

TEST_F(StorePanelTest, TheCountDownLabel) {
  Open();
  store->NextADShowTime = 65.5f;
  store->prevSec = -1;
  store->UpdateTimeLimit();
  EXPECT_EQ(store->lblTimeLimit->text(), "01:05");
  store->NextADShowTime = 0;
  store->UpdateTimeLimit();
  EXPECT_EQ(store->lblTimeLimit->text(), "10:00");
}

// A stored end in the past (the clock moved on), one far ahead (the clock moved back), and texts
// that are no time: the culture's own format, garbage, nothing.
TEST_F(StorePanelTest, StoredEndsThatArePastFarAheadOrNoTime) {
  struct Case {
    const char* stored;
    float wait;
    const char* after;  // the key after the opening
  } cases[] = {
      {"2024-06-01T11:59:59", 0, ""},
      {"2024-05-30T08:00:00", 0, ""},
      {"2024-06-01T12:03:30", 210, "2024-06-01T12:03:30"},
      {"2024-06-02T12:00:00", UIStore::DefLimitADShowTime, "2024-06-02T12:00:00"},
      {"6/1/2024 12:10:00 PM", 0, "6/1/2024 12:10:00 PM"},
      {"01.06.2024 12:10:00", 0, "01.06.2024 12:10:00"},
      {"not a time", 0, "not a time"},
      {"2024-13-45T99:99:99", 0, "2024-13-45T99:99:99"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    eng::Prefs::SetString(UIStore::NextADShowTimeKey, c.stored);
    Open();
    EXPECT_NEAR(store->NextADShowTime, c.wait, 0.01f);
    EXPECT_EQ(Stored(), c.after);
    const size_t before = videos.size();
    Tab(1);
    store->OnBtnBuyItem2();
    EXPECT_EQ(videos.size(), before + (c.wait > 0 ? 0 : 1));
    store->Hide(false);
  }
}

TEST_F(StorePanelTest, TheVideoPaysOnlyWhenWatchedWhileTheStoreIsOpen) {
  struct Case {
    bool watched;
    bool closedFirst;
    int gems;
  } cases[] = {{true, false, 5}, {false, false, 0}, {true, true, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.watched * 2 + c.closedFirst);
    eng::Prefs::SetString(UIStore::NextADShowTimeKey, "");
    user().GemCount = 0;
    Open();
    Tab(1);
    store->OnBtnBuyItem2();
    ASSERT_FALSE(videos.empty());
    if (c.closedFirst) {
      store->OnBtnHide();
      Run(0.6f);
    }
    wallet = {};
    videos.back()(c.watched);
    EXPECT_EQ(user().GemCount, c.gems);
    EXPECT_EQ(wallet.coinGem, c.gems > 0 ? 1 : 0);
    EXPECT_FALSE(store->NextADShowTime <= 0 && !c.closedFirst);  // the wait runs either way
    store->Hide(false);
  }
  // An answer for a store that no longer exists changes nothing.
  eng::Prefs::SetString(UIStore::NextADShowTimeKey, "");
  UIStore* again = BuildStore();
  Open(again);
  again->ToggleGroup[1]->Set(true);
  again->OnBtnBuyItem2();
  std::function<void(bool)> late = videos.back();
  scene.DestroyImmediate(&again->gameObject());
  scene.Frame(metatest::kStep);
  user().GemCount = 0;
  late(true);
  EXPECT_EQ(user().GemCount, 0);
}

}  // namespace
