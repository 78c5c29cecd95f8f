// The avatar panel: the entries of a fresh profile, buying with exactly the price and one short
// in both currencies, choosing an owned avatar, pressing the one in use, ids that match no entry,
// a profile whose avatar id is outside the list, the back key; and the one-time suggestion's two
// buttons.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "dying_store_support.h"
#include "meta_panels_test_support.h"

namespace {

using AvatarPanelTest = metatest::MetaPanelsTest;
using eStatus = AvatarItem::eStatus;

AvatarItem& Entry(PanelAvatar& p, int i) { return *p.AvatarList[static_cast<size_t>(i)]; }
bool Owned(const AvatarItem& e) { return e.objHasItem->activeSelf() && !e.objNonhasItem->activeSelf(); }

TEST_F(AvatarPanelTest, AFreshProfileUsesTheFirstAvatarAndShowsThePricesOfTheRest) {
  avatar->Show(true);
  EXPECT_EQ(Top(), &avatar->gameObject());
  EXPECT_EQ(Entry(*avatar, 0).m_MyStatus, eStatus::Use);
  EXPECT_EQ(Entry(*avatar, 0).lblUse->text(), Text(eStringIndex::Using));
  EXPECT_TRUE(Owned(Entry(*avatar, 0)));
  for (int i = 1; i < 12; ++i) {
    const AvatarItem& e = Entry(*avatar, i);
    EXPECT_EQ(e.m_MyStatus, eStatus::Lock) << i;
    EXPECT_FALSE(Owned(e)) << i;
    EXPECT_EQ(e.lblPrice->text(), std::to_string(AvatarItem::Prices[static_cast<size_t>(i)].amount)) << i;
  }
}

TEST(AvatarPrices, TheFirstIsFreeTheRestCostBothCurrenciesAndGrowDearer) {
  EXPECT_EQ(AvatarItem::Prices[0].amount, 0);
  int gems = 0, coins = 0, lastGem = 0, lastCoin = 0;
  for (size_t i = 1; i < AvatarItem::Prices.size(); ++i) {
    const auto& p = AvatarItem::Prices[i];
    EXPECT_GT(p.amount, 0) << i;
    int& last = p.money == eMoneyType::Gem ? lastGem : lastCoin;
    EXPECT_GT(p.amount, last) << i;
    last = p.amount;
    ++(p.money == eMoneyType::Gem ? gems : coins);
  }
  EXPECT_GT(gems, 0);
  EXPECT_GT(coins, 0);
}

// Buying with exactly the price leaves nothing; one short changes nothing but the pop-up.
TEST_F(AvatarPanelTest, BuyingWithExactlyThePriceAndOneShortInBothCurrencies) {
  struct Case {
    int id;
    bool gems;
  } cases[] = {{1, true}, {2, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    const int price = AvatarItem::Prices[static_cast<size_t>(c.id)].amount;
    int& money = c.gems ? user().GemCount : user().CashCount;
    // One short.
    avatar->bStartup = false;
    user().MineObjectID = 0;
    user().AvatarArray[static_cast<size_t>(c.id)] = 0;
    money = price - 1;
    avatar->Show(false);
    sounds.Clear();
    const int changes = player.changes;
    ASSERT_TRUE(kit::UIInput::Tap(scene, "avatar.item" + std::to_string(c.id)));
    EXPECT_EQ(PopupText(), Text(c.gems ? eStringIndex::MsgNoGem : eStringIndex::MsgNoCoin));
    EXPECT_EQ(money, price - 1);
    EXPECT_EQ(Entry(*avatar, c.id).m_MyStatus, eStatus::Lock);
    EXPECT_EQ(user().MineObjectID, 0);
    EXPECT_EQ(player.changes, changes);
    EXPECT_EQ(sounds.Count(eSound::item_buy), 0);
    popup->Hide(false);

    // Exactly the price.
    money = price;
    const int changeCount = user().AvatarChangeCount;
    sounds.Clear();
    ASSERT_TRUE(kit::UIInput::Tap(scene, "avatar.item" + std::to_string(c.id)));
    EXPECT_EQ(money, 0);
    EXPECT_EQ(Entry(*avatar, c.id).m_MyStatus, eStatus::Use);
    EXPECT_EQ(Entry(*avatar, c.id).lblUse->text(), Text(eStringIndex::Using));
    EXPECT_TRUE(Owned(Entry(*avatar, c.id)));
    EXPECT_EQ(Entry(*avatar, 0).m_MyStatus, eStatus::UnUse);
    EXPECT_EQ(Entry(*avatar, 0).lblUse->text(), Text(eStringIndex::Use));
    EXPECT_EQ(PopupText(), Text(eStringIndex::MsgBuyComplete));
    EXPECT_EQ(sounds.Count(eSound::item_buy), 1);
    EXPECT_EQ(sounds.Clicks(), 1);
    EXPECT_EQ(player.changes, changes + 1);
    EXPECT_EQ(player.shownAvatar, c.id);
    EXPECT_EQ(user().AvatarChangeCount, changeCount + 1);
    EXPECT_EQ(header->Gem->text(), std::to_string(user().GemCount));
    EXPECT_EQ(header->Coin->text(), std::to_string(user().CashCount));
    EXPECT_EQ(LastEvent(), "use_avatar index=" + std::to_string(c.id));
    // Paid, owned and chosen are stored together: a profile loaded again has all three.
    UserInfo::ResetForTests();
    UserInfo::Init();
    EXPECT_EQ(user().MineObjectID, c.id);
    EXPECT_EQ(user().AvatarArray[static_cast<size_t>(c.id)], 1);
    EXPECT_EQ(c.gems ? user().GemCount : user().CashCount, 0);
    popup->Hide(false);
    avatar->Hide(false);
  }
}

// Killed at any commit of a purchase, the preference file holds the price paid, the avatar owned
// and chosen and the change counted, or none of them.
TEST_F(AvatarPanelTest, APurchaseLandsInTheFileWithTheChangeItCounts) {
  const int price = AvatarItem::Prices[1].amount;
  ASSERT_EQ(AvatarItem::Prices[1].money, eMoneyType::Gem);
  std::vector<int> torn;
  killtest::EveryKillPoint([&] { SmartPlayerPrefs::SetInt("GemCount", price + 2); },
                           [&] {
                             UserInfo::ResetForTests();
                             UserInfo::Init();
                             avatar->bStartup = false;
                             avatar->Show(false);
                             ASSERT_TRUE(kit::UIInput::Tap(scene, "avatar.item1"));
                             avatar->Hide(false);
                           },
                           [&](int k) {
                             const int gems = SmartPlayerPrefs::GetInt("GemCount", -1);
                             const int owned = SmartPlayerPrefs::GetInt("avat1", 0);
                             const int chosen = SmartPlayerPrefs::GetInt("MineObjectID", 0);
                             const int changes = eng::Prefs::GetInt("AvatarChangeCount", 0);
                             const bool bought = gems == 2 && owned == 1 && chosen == 1 && changes == 1;
                             const bool not_yet = gems == price + 2 && owned == 0 && chosen == 0 && changes == 0;
                             if (k == INT_MAX)
                               EXPECT_TRUE(bought) << gems << " " << owned << " " << chosen << " " << changes;
                             else if (!bought && !not_yet)
                               torn.push_back(k);
                           });
  EXPECT_TRUE(torn.empty()) << "torn after commit " << ::testing::PrintToString(torn);
}

TEST_F(AvatarPanelTest, ChoosingAnOwnedAvatarSwapsTheLabelsWithoutAPurchase) {
  user().AvatarArray[5] = 1;
  user().GemCount = 3;
  avatar->Show(false);
  EXPECT_EQ(Entry(*avatar, 5).m_MyStatus, eStatus::UnUse);
  EXPECT_EQ(Entry(*avatar, 5).lblUse->text(), Text(eStringIndex::Use));
  sounds.Clear();
  avatar->ChooseAvatar6();
  EXPECT_EQ(user().MineObjectID, 5);
  EXPECT_EQ(user().GemCount, 3);
  EXPECT_EQ(Entry(*avatar, 5).lblUse->text(), Text(eStringIndex::Using));
  EXPECT_EQ(Entry(*avatar, 0).lblUse->text(), Text(eStringIndex::Use));
  EXPECT_FALSE(Shown(popup));
  EXPECT_EQ(sounds.Count(eSound::item_buy), 0);
  EXPECT_EQ(sounds.Clicks(), 1);
  EXPECT_EQ(player.changes, 1);
  // And back: the first avatar is chosen again, the sixth let go.
  avatar->ChooseAvatar1();
  EXPECT_EQ(user().MineObjectID, 0);
  EXPECT_EQ(Entry(*avatar, 5).m_MyStatus, eStatus::UnUse);
  EXPECT_EQ(Entry(*avatar, 0).m_MyStatus, eStatus::Use);
  EXPECT_EQ(player.changes, 2);
  // Later openings keep the states the panel made.
  avatar->Hide(false);
  avatar->Show(false);
  EXPECT_EQ(Entry(*avatar, 0).m_MyStatus, eStatus::Use);
  EXPECT_EQ(Entry(*avatar, 5).m_MyStatus, eStatus::UnUse);
}

// The avatar in use, ids outside the list and an entry whose id is not its place: a click only.
TEST_F(AvatarPanelTest, PressesThatMatchNoOtherEntryOnlyClick) {
  user().GemCount = 1000;
  avatar->Show(false);
  Entry(*avatar, 4).ID = 7;  // out of place
  for (int id : {0, -1, 12, 99, 4}) {
    SCOPED_TRACE(id);
    sounds.Clear();
    avatar->UpdateItem(id);
    EXPECT_EQ(sounds.Clicks(), 1);
    EXPECT_EQ(sounds.played.size(), 1u);
    EXPECT_EQ(user().GemCount, 1000);
    EXPECT_EQ(user().MineObjectID, 0);
    EXPECT_EQ(player.changes, 0);
    EXPECT_FALSE(Shown(popup));
  }
}

// A saved avatar id that no entry has (the player line repairs it when play begins): no entry is
// in use, and choosing one works without letting anything go.
TEST_F(AvatarPanelTest, AProfileAvatarOutsideTheListLeavesNoEntryInUse) {
  user().MineObjectID = 42;
  avatar->Show(false);
  for (int i = 0; i < 12; ++i) EXPECT_NE(Entry(*avatar, i).m_MyStatus, eStatus::Use) << i;
  avatar->ChooseAvatar1();
  EXPECT_EQ(user().MineObjectID, 0);
  EXPECT_EQ(Entry(*avatar, 0).m_MyStatus, eStatus::Use);
  EXPECT_EQ(player.changes, 1);
}

TEST_F(AvatarPanelTest, TheBackKeyAndTheCloseButtonCloseIt) {
  avatar->Show(false);
  flowtest::BackKey(scene);
  Run(0.6f);
  EXPECT_FALSE(Shown(avatar));
  EXPECT_EQ(Top(), base);
  avatar->Show(false);
  ASSERT_TRUE(kit::UIInput::Tap(scene, "avatar.close"));
  Run(0.6f);
  EXPECT_FALSE(Shown(avatar));
  EXPECT_EQ(Top(), base);
}

TEST_F(AvatarPanelTest, TheSuggestionOpensTheAvatarPanelAndGoesAtOnceOrJustCloses) {
  suggestion->Show(true);
  EXPECT_EQ(Top(), &suggestion->gameObject());
  sounds.Clear();
  ASSERT_TRUE(kit::UIInput::Tap(scene, "avatarmsg.go"));
  EXPECT_FALSE(Shown(suggestion));
  EXPECT_TRUE(Shown(avatar));
  EXPECT_EQ(Top(), &avatar->gameObject());
  EXPECT_EQ(sounds.Clicks(), 0);
  avatar->Hide(false);

  suggestion->Show(false);
  ASSERT_TRUE(kit::UIInput::Tap(scene, "avatarmsg.close"));
  EXPECT_EQ(sounds.Clicks(), 1);
  Run(0.6f);
  EXPECT_FALSE(Shown(suggestion));
  EXPECT_FALSE(Shown(avatar));
  EXPECT_EQ(Top(), base);
}

}  // namespace
