/*
 * Checks the player profile: how it loads from the preference store, repairs or rejects bad
 * values, changes through its operations and is saved again. Tests share one pattern: put values
 * in the store or straight into the profile's fields, call an operation, then load a fresh profile
 * or read the store to tell what was saved from what was only in memory. Hashed values carry
 * companion keys and fall back to a default when their check fails, while the avatar change count
 * is a plain key written on its own. Calls that take a save mode either write at once or leave the
 * change in memory until the next save, and both paths are checked against the store.
 */
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "core/GameReports.h"
#include "core/ProgramDefine.h"
#include "core/SmartPlayerPrefs.h"
#include "core/UserInfo.h"
#include "core_test_support.h"
#include "engine/Log.h"
#include "engine/Prefs.h"

namespace {

using eng::Prefs;

constexpr int kMaxInt = std::numeric_limits<int>::max();

using coretest::CountingStore;

class UserInfoTest : public ::testing::Test {
 protected:
  coretest::FoundationEnv env;

  // Builds the profile again from the store, as a restart would. The reset must come first,
  // because Init keeps a profile that already exists. Unsaved changes are lost, and a reference
  // from an earlier call no longer stands for the current profile. The store itself is not
  // cleared, so values saved earlier in a test come back.
  static UserInfo& Load() {
    UserInfo::ResetForTests();
    UserInfo::Init();
    return *UserInfo::Manager;
  }
};

TEST_F(UserInfoTest, FirstStartHasDefaultsAndLogsStageZero) {
  eng::LogCapture log;
  UserInfo::Init();
  ASSERT_NE(UserInfo::Manager, nullptr);
  const UserInfo& u = *UserInfo::Manager;
  EXPECT_EQ(u.MineObjectID, 0);
  EXPECT_EQ(u.MaxStage, 0);
  EXPECT_EQ(u.NowStage, 0);
  EXPECT_EQ(u.GemCount, 0);
  EXPECT_EQ(u.CashCount, 0);
  EXPECT_EQ(u.HighScore, 0);
  EXPECT_EQ(u.MyScore, 0);
  EXPECT_EQ(u.JackpotFlag, 0);
  EXPECT_EQ(u.AvatarChangeCount, 0);
  for (int i = 0; i < UserInfo::ItemMax; ++i) EXPECT_EQ(u.ItemArray[i], 0);
  EXPECT_EQ(u.AvatarArray[0], 1);
  for (int i = 1; i < UserInfo::AvatarMax; ++i) EXPECT_EQ(u.AvatarArray[i], 0);
  // The count shows that the stage is logged once per start; the check after it shows which stage
  // was logged.
  ASSERT_EQ(log.Count("LoadStage : "), 1u);
  EXPECT_TRUE(log.Contains("LoadStage : 0"));
}

TEST_F(UserInfoTest, InitCreatesOneProfilePerRun) {
  UserInfo::Init();
  UserInfo* first = UserInfo::Manager;
  first->GemCount = 77;  // not saved: a second Init must not reload
  UserInfo::Init();
  EXPECT_EQ(UserInfo::Manager, first);
  EXPECT_EQ(UserInfo::Manager->GemCount, 77);
}

TEST_F(UserInfoTest, SaveAndReloadKeepEverySavedField) {
  UserInfo& u = Load();
  // Avatar 5 has to be owned for this to survive loading, which turns an avatar in use that is not
  // owned into 0. The loop below sees to it: 5 % 2 is 1. NowStage likewise stays below MaxStage,
  // so that loading has no reason to raise the latter.
  u.MineObjectID = 5;
  u.MaxStage = 12;
  u.NowStage = 9;
  u.GemCount = 31;
  u.CashCount = 2048;
  u.HighScore = 99999;
  u.MyScore = 500;
  u.JackpotFlag = 0b1010101;
  u.ItemArray = {1, 2, 3, 4};
  for (int i = 1; i < UserInfo::AvatarMax; ++i) u.AvatarArray[i] = i % 2;
  u.Save();

  UserInfo& r = Load();
  EXPECT_EQ(r.MineObjectID, 5);
  EXPECT_EQ(r.MaxStage, 12);
  EXPECT_EQ(r.NowStage, 9);
  EXPECT_EQ(r.GemCount, 31);
  EXPECT_EQ(r.CashCount, 2048);
  EXPECT_EQ(r.HighScore, 99999);
  EXPECT_EQ(r.MyScore, 0) << "the run's score is not saved";
  EXPECT_EQ(r.JackpotFlag, 0b1010101);
  EXPECT_EQ(r.ItemArray, (std::array<int, 4>{1, 2, 3, 4}));
  EXPECT_EQ(r.AvatarArray[0], 1);
  for (int i = 1; i < UserInfo::AvatarMax; ++i) EXPECT_EQ(r.AvatarArray[i], i % 2) << "avatar " << i;
}

TEST_F(UserInfoTest, SaveWritesTheKeysInOrderAsOneBatchThenFlushes) {
  // A new store starts its counters at zero, and only the key list is cleared after loading. The
  // counts below therefore cover Load as well as Save: loading must open no batch, flush nothing
  // and write nothing outside a batch, or the totals would be off.
  auto counting = std::make_shared<CountingStore>();
  auto old = Prefs::Use(counting);
  UserInfo& u = Load();
  // Drops any keys recorded while loading, so that the list holds what Save wrote and in which
  // order.
  counting->valueKeys.clear();
  u.Save();
  const std::vector<std::string> expected = {"MineObjectID", "MaxStage", "NowStage", "GemCount", "CashCount",
                                             "HighScore",    "Jackpot",  "itm0",     "itm1",     "itm2",
                                             "itm3",         "avat1",    "avat2",    "avat3",    "avat4",
                                             "avat5",        "avat6",    "avat7",    "avat8",    "avat9",
                                             "avat10",       "avat11"};
  EXPECT_EQ(counting->valueKeys, expected) << "AvatarChangeCount and the basic avatar are not written";
  EXPECT_EQ(counting->batches, 1);
  EXPECT_EQ(counting->writesOutsideBatch, 0);
  EXPECT_EQ(counting->depth, 0);
  EXPECT_EQ(counting->flushes, 1);
  EXPECT_FALSE(counting->flushedInsideBatch) << "the flush comes after the batch is closed";
  // Puts back the store that was active before. The checks above are EXPECTs, which carry on after
  // a failure, so this line is still reached; a failing ASSERT would return before it.
  Prefs::Use(old);
}

TEST_F(UserInfoTest, NowStageAboveMaxStageRaisesMaxStage) {
  // Written through the hashed store so that both values pass their check. With plain Prefs they
  // would load as 0 and the raise from 5 to 7 would not be exercised.
  SmartPlayerPrefs::SetInt("NowStage", 7);
  SmartPlayerPrefs::SetInt("MaxStage", 5);
  UserInfo& u = Load();
  EXPECT_EQ(u.NowStage, 7);
  EXPECT_EQ(u.MaxStage, 7);
}

TEST_F(UserInfoTest, TamperedOrDirectKeysLoadAsZeroAndBasicAvatarStaysOwned) {
  UserInfo& u = Load();
  u.GemCount = 50;
  u.CashCount = 60;
  u.ItemArray[1] = 3;
  u.AvatarArray[4] = 1;
  u.Save();
  // The plain write changes the value but leaves the companions that Save wrote for 50, so the
  // check fails and 0 is loaded, neither 5000 nor the old 50.
  Prefs::SetInt("GemCount", 5000);          // hand-edited value
  Prefs::DeleteKey("CashCount_enc_check");  // companion removed
  Prefs::SetInt("itm1_used_key", 7);        // salt index out of range
  Prefs::SetInt("avat0", 0);                // never read: the basic avatar is always owned
  SmartPlayerPrefs::SetInt("avat0", 0);
  Prefs::SetInt("HighScore", 100);          // written without companions
  // Save above already wrote companions for HighScore, so the check key has to be removed to make
  // the value look like one that never had any.
  Prefs::DeleteKey("HighScore_enc_check");

  UserInfo& r = Load();
  EXPECT_EQ(r.GemCount, 0);
  EXPECT_EQ(r.CashCount, 0);
  EXPECT_EQ(r.ItemArray[1], 0);
  EXPECT_EQ(r.HighScore, 0);
  EXPECT_EQ(r.AvatarArray[4], 1) << "untouched keys still load";
  EXPECT_EQ(r.AvatarArray[0], 1);
  r.AvatarArray[0] = 0;  // whatever happened in memory, loading gives the basic avatar back
  // Runs the load again on the same object, which shows that ownership of avatar 0 is set by
  // loading and does not depend on the field's earlier value.
  r.Startup();
  EXPECT_EQ(r.AvatarArray[0], 1);
}

// Values written with valid companions (as an edited or foreign save would carry them) that the
// game never writes: each loads in its range, with one log line naming the key.
TEST_F(UserInfoTest, LoadedValuesOutsideTheirRangeAreRepairedWithOneLogLine) {
  struct Case {
    const char* what;
    std::vector<std::pair<const char*, int>> saved;  // hashed values written before loading
    const char* key;                                 // the value that is repaired, or null
    std::function<int(const UserInfo&)> field;
    int expected;
  };
  const auto gems = [](const UserInfo& u) { return u.GemCount; };
  const auto coins = [](const UserInfo& u) { return u.CashCount; };
  const auto jackpot = [](const UserInfo& u) { return u.JackpotFlag; };
  const auto mine = [](const UserInfo& u) { return u.MineObjectID; };
  // Repairs go to the nearest allowed value where there is one: an avatar count of 2 becomes 1 and
  // -1 becomes 0. The letters are the exception: 128 | 3 is 131, and the whole flag is dropped to
  // 0 instead of being masked down to 3. MineObjectID 12 is one past the last avatar, 11, while 5
  // is in range and depends on avat5 being saved as owned. Rows with a null key are valid values
  // that must load unchanged and without a log line.
  const Case cases[] = {
      {"coins at the largest int", {{"CashCount", kMaxInt}}, nullptr, coins, kMaxInt},
      {"negative coins", {{"CashCount", -3}}, "CashCount", coins, 0},
      {"negative gems", {{"GemCount", -1}}, "GemCount", gems, 0},
      {"negative high score", {{"HighScore", -7}}, "HighScore", [](const UserInfo& u) { return u.HighScore; }, 0},
      {"negative current stage", {{"NowStage", -1}}, "NowStage", [](const UserInfo& u) { return u.NowStage; }, 0},
      {"negative stage reached", {{"MaxStage", -5}}, "MaxStage", [](const UserInfo& u) { return u.MaxStage; }, 0},
      {"negative items", {{"itm2", -5}}, "itm2", [](const UserInfo& u) { return u.ItemArray[2]; }, 0},
      {"all seven letters", {{"Jackpot", 127}}, nullptr, jackpot, 127},
      {"letters -1", {{"Jackpot", -1}}, "Jackpot", jackpot, 0},
      {"a bit past the seven letters", {{"Jackpot", 128 | 3}}, "Jackpot", jackpot, 0},
      {"an avatar owned twice", {{"avat3", 2}}, "avat3", [](const UserInfo& u) { return u.AvatarArray[3]; }, 1},
      {"an avatar owned -1 times", {{"avat5", -1}}, "avat5", [](const UserInfo& u) { return u.AvatarArray[5]; }, 0},
      {"no such avatar in use", {{"MineObjectID", 12}}, "MineObjectID", mine, 0},
      {"an avatar in use that is not owned", {{"MineObjectID", 5}}, "MineObjectID", mine, 0},
      {"an owned avatar in use", {{"MineObjectID", 5}, {"avat5", 1}}, nullptr, mine, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case needs an empty store. A value left from the row before, such as an owned avat5,
    // would change the outcome or add a second log line.
    env.store->DeleteAll();
    for (const auto& [key, value] : c.saved) SmartPlayerPrefs::SetInt(key, value);
    eng::LogCapture log;
    const UserInfo& u = Load();
    EXPECT_EQ(c.field(u), c.expected);
    // Counts over the whole load, so a repair that also set off a complaint about another field
    // would fail here.
    EXPECT_EQ(log.Count("out of range"), c.key ? 1u : 0u);
    if (c.key) {
      EXPECT_TRUE(log.Contains(std::string("Profile: ") + c.key + " ")) << c.key;
    }
  }

  // AvatarChangeCount is stored as a plain key without companions, so it cannot go through the
  // table, which writes with SmartPlayerPrefs.
  env.store->DeleteAll();
  Prefs::SetInt("AvatarChangeCount", -2);
  eng::LogCapture log;
  EXPECT_EQ(Load().AvatarChangeCount, 0);
  EXPECT_EQ(log.Count("Profile: AvatarChangeCount -2 is out of range, loaded as 0"), 1u);
}

TEST_F(UserInfoTest, ACurrentStageBeyondTheLoadedStagesBecomesTheLast) {
  struct Case {
    int now, stages, expected;
    bool logged;
  };
  // Stages are numbered from 0, so with 150 loaded the last is 149: 500 and 150 are both pulled
  // back to it, while 149 stays and logs nothing. With 0 stages there is no last stage to fall
  // back on, and 500 is left alone.
  const Case cases[] = {{500, 150, 149, true}, {150, 150, 149, true}, {149, 150, 149, false},
                        {3, 150, 3, false},    {500, 0, 500, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.now) + " of " + std::to_string(c.stages));
    UserInfo& u = Load();
    // Both start at the same value, so the check on MaxStage would notice if fitting lowered it
    // along with NowStage.
    u.NowStage = u.MaxStage = c.now;
    eng::LogCapture log;
    u.FitNowStage(c.stages);
    EXPECT_EQ(u.NowStage, c.expected);
    EXPECT_EQ(u.MaxStage, c.now) << "what was reached stays";
    EXPECT_EQ(log.Count("Profile: NowStage"), c.logged ? 1u : 0u);
  }
}

TEST_F(UserInfoTest, CountOperationsNeverGoNegativeAndSave) {
  struct Case {
    const char* what;
    int start;
    int add;
    int expected;
  };
  // Sums stay between 0 and the largest int. kMaxInt - 2 plus kMaxInt does not fit an int, so the
  // addition has to be widened or checked beforehand. The most negative int has no positive
  // counterpart, so code that negates the amount to compare it would overflow.
  const Case cases[] = {
      {"take more than held", 3, -5, 0}, {"take exactly all", 3, -3, 0}, {"add", 3, 4, 7},
      {"take some", 10, -4, 6},          {"take from none", 0, -1, 0},    {"add nothing", 2, 0, 2},
      {"one past the largest int stays at the largest", kMaxInt, 1, kMaxInt},
      {"a large sum saturates", kMaxInt - 2, kMaxInt, kMaxInt},
      {"the most negative add leaves 0", 5, std::numeric_limits<int>::min(), 0},
  };
  for (const auto& c : cases) {
    UserInfo& u = Load();
    // These start values are only in memory. The reload below can find the expected result only if
    // the operations wrote it.
    u.GemCount = u.CashCount = c.start;
    u.ItemArray[2] = c.start;
    u.AddGem(c.add);
    u.AddCoin(c.add);
    u.AddItem(2, c.add);
    EXPECT_EQ(u.GemCount, c.expected) << c.what;
    EXPECT_EQ(u.CashCount, c.expected) << c.what;
    EXPECT_EQ(u.ItemArray[2], c.expected) << c.what;
    UserInfo& r = Load();  // each operation saved at once
    EXPECT_EQ(r.GemCount, c.expected) << c.what;
    EXPECT_EQ(r.CashCount, c.expected) << c.what;
    EXPECT_EQ(r.ItemArray[2], c.expected) << c.what;
  }
}

TEST_F(UserInfoTest, AddItemOutsideTheItemsChangesNothing) {
  UserInfo& u = Load();
  u.ItemArray = {1, 1, 1, 1};
  eng::LogCapture log;
  // Tests the index just below the first item and the one just past the last. Each call must leave
  // the array alone and log one line, hence the count of 2.
  u.AddItem(-1, 5);
  u.AddItem(UserInfo::ItemMax, 5);
  EXPECT_EQ(u.ItemArray, (std::array<int, 4>{1, 1, 1, 1}));
  EXPECT_EQ(log.Count("AddItem"), 2u);
}

// What the store holds for a hashed key (-1 when missing or failing its check).
int Stored(const char* key) { return SmartPlayerPrefs::GetInt(key, -1); }

TEST_F(UserInfoTest, WalletOperationsSaveNowOrWithTheNextSave) {
  struct Case {
    const char* what;
    std::function<void(UserInfo&, SaveMode)> change;
    const char* key;
    int expected;
  };
  // Every count starts at 10 and the letters at 5, which is bits 0 and 2. Crediting 4 gems gives
  // 14, and spending item 3 takes one and leaves 9. Letter 6 adds bit 6, so the flag becomes 64 |
  // 5, or 69.
  const Case cases[] = {
      {"credit gems", [](UserInfo& u, SaveMode m) { u.CreditGems(4, m); }, "GemCount", 14},
      {"credit coins", [](UserInfo& u, SaveMode m) { u.CreditCoins(3, m); }, "CashCount", 13},
      {"spend gems", [](UserInfo& u, SaveMode m) { EXPECT_TRUE(u.SpendGems(10, m)); }, "GemCount", 0},
      {"spend coins", [](UserInfo& u, SaveMode m) { EXPECT_TRUE(u.SpendCoins(7, m)); }, "CashCount", 3},
      {"credit an item", [](UserInfo& u, SaveMode m) { u.CreditItem(1, 2, m); }, "itm1", 12},
      {"spend an item", [](UserInfo& u, SaveMode m) { EXPECT_TRUE(u.SpendItem(3, m)); }, "itm3", 9},
      {"give a letter", [](UserInfo& u, SaveMode m) { u.GiveJackpotLetter(6, m); }, "Jackpot", 64 | 5},
      {"clear the letters", [](UserInfo& u, SaveMode m) { u.ClearJackpotLetters(m); }, "Jackpot", 0},
  };
  for (const auto& c : cases) {
    for (SaveMode mode : {SaveMode::Now, SaveMode::WithNextSave}) {
      const bool now = mode == SaveMode::Now;
      SCOPED_TRACE(std::string(c.what) + (now ? " now" : " with the next save"));
      UserInfo& u = Load();
      u.GemCount = u.CashCount = 10;
      u.ItemArray = {10, 10, 10, 10};
      u.JackpotFlag = 5;
      // Puts the starting values in the store, so that the value read next is a known one and
      // differs from the expected result in every row.
      u.Save();
      const int before = Stored(c.key);
      c.change(u, mode);
      // With WithNextSave the profile has already changed while the store still holds the old
      // value; the Save that follows must bring the two together. After Now, that same Save must
      // leave the value as it is.
      EXPECT_EQ(Stored(c.key), now ? c.expected : before);
      u.Save();
      EXPECT_EQ(Stored(c.key), c.expected);
    }
  }
}

TEST_F(UserInfoTest, SpendingTakesOnlyWhatThePlayerHolds) {
  struct Case {
    int held, price;
    bool paid;
    int left;
  };
  // Holding exactly the price is enough, and a price of 0 is paid without taking anything. A
  // negative price is refused: subtracting -2 from 4 would otherwise raise the balance to 6.
  const Case cases[] = {{5, 3, true, 2}, {3, 3, true, 0}, {2, 3, false, 2}, {0, 1, false, 0},
                        {4, 0, true, 4}, {4, -2, false, 4}, {kMaxInt, kMaxInt, true, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.held) + " for " + std::to_string(c.price));
    UserInfo& u = Load();
    u.GemCount = u.CashCount = c.held;
    // Has to be asked before the spending calls, since they lower the balance it looks at.
    EXPECT_EQ(u.CanAfford(eMoneyType::Gem, c.price), c.paid);
    EXPECT_EQ(u.SpendGems(c.price, SaveMode::Now), c.paid);
    EXPECT_EQ(u.SpendCoins(c.price, SaveMode::Now), c.paid);
    EXPECT_EQ(u.GemCount, c.left);
    EXPECT_EQ(u.CashCount, c.left);
  }
  UserInfo& u = Load();
  EXPECT_FALSE(u.SpendItem(0, SaveMode::Now)) << "none held";
  EXPECT_FALSE(u.SpendItem(UserInfo::ItemMax, SaveMode::Now));
  EXPECT_EQ(u.ItemArray[0], 0);
}

TEST_F(UserInfoTest, JackpotLettersOutsideTheSevenChangeNothing) {
  UserInfo& u = Load();
  // The flag 3 means letters 0 and 1 are held. Letters -1 and 7 lie just outside 0 to 6, and
  // giving letter 1 again must keep 3, which setting a bit does and adding 2 would not.
  u.JackpotFlag = 3;
  eng::LogCapture log;
  u.GiveJackpotLetter(-1, SaveMode::Now);
  u.GiveJackpotLetter(7, SaveMode::Now);
  EXPECT_EQ(u.JackpotFlag, 3);
  EXPECT_EQ(log.Count("Jackpot letter"), 2u);
  u.GiveJackpotLetter(1, SaveMode::Now);
  EXPECT_EQ(u.JackpotFlag, 3) << "a letter held stays held";
}

TEST_F(UserInfoTest, PurchasesPayAndGrantTogetherOrNotAtAll) {
  UserInfo& u = Load();
  u.GemCount = 25;
  u.CashCount = 6;
  // Gems go 25, 15, 0 and coins 6, 1, 0 over the purchases that succeed. Item 0 gets 2 and then 1
  // from the bundle, item 2 gets 1 and 1, and items 1 and 3 get 1 each, which gives the {3, 1, 2,
  // 1} checked at the end. A refused purchase that still took its price would upset these sums.
  EXPECT_TRUE(u.BuyItem(eMoneyType::Gem, 10, 0, 2));
  EXPECT_TRUE(u.BuyItem(eMoneyType::Cash, 5, 2, 1));
  EXPECT_FALSE(u.BuyItem(eMoneyType::Cash, 7, 3, 1)) << "1 coin left";
  EXPECT_FALSE(u.BuyItem(eMoneyType::Gem, 1, UserInfo::ItemMax, 1)) << "no such item";
  // The goods are credited with WithNextSave so that the callback does not write them by itself,
  // apart from the price.
  EXPECT_TRUE(u.Buy(eMoneyType::Gem, 15, [&] {
    for (int i = 0; i < UserInfo::ItemMax; ++i) u.CreditItem(i, 1, SaveMode::WithNextSave);
  }));
  EXPECT_FALSE(u.BuyAvatar(4, eMoneyType::Gem, 1)) << "no gems left";
  EXPECT_TRUE(u.BuyAvatar(4, eMoneyType::Cash, 1));
  // From here the price is 0, so money cannot be the reason for a refusal; only the avatar's
  // number or its ownership can.
  EXPECT_FALSE(u.BuyAvatar(4, eMoneyType::Cash, 0)) << "owned already";
  EXPECT_FALSE(u.BuyAvatar(0, eMoneyType::Cash, 0)) << "the basic avatar is never sold";
  EXPECT_FALSE(u.BuyAvatar(UserInfo::AvatarMax, eMoneyType::Cash, 0));

  const UserInfo& r = Load();  // every purchase saved price and goods together
  EXPECT_EQ(r.GemCount, 0);
  EXPECT_EQ(r.CashCount, 0);
  EXPECT_EQ(r.ItemArray, (std::array<int, 4>{3, 1, 2, 1}));
  EXPECT_EQ(r.AvatarArray[4], 1);
  // Nothing in this test sets MineObjectID, so buying an avatar also puts it in use.
  EXPECT_EQ(r.MineObjectID, 4);
}

// Answers interstitial requests as told and counts them.
struct InterstitialAnswers final : IGameReports {
  bool accept = true;
  std::vector<bool> asked;  // bForce of each request
  bool ShowInterstitial(bool bForce) override {
    asked.push_back(bForce);
    return accept;
  }
};

TEST_F(UserInfoTest, GemTicketIsPaidInGemsOrByAnInterstitial) {
  struct Case {
    const char* what;
    int gems, cost, adGems;
    bool accepted;
    eTicketPaid paid;
    int asked, left;
  };
  // A player who is short keeps the gems held: with 2 gems and a cost of 3, an accepted
  // interstitial adds 2 and leaves 4, with no cost taken. A refused one leaves the balance as it
  // was and returns Free. In the last row kMaxInt - 1 plus 4 would overflow, so it stops at the
  // largest int.
  const Case cases[] = {
      {"enough gems", 3, 3, 2, true, eTicketPaid::Gems, 0, 0},
      {"more than enough", 5, 1, 4, true, eTicketPaid::Gems, 0, 4},
      {"short, interstitial accepted", 2, 3, 2, true, eTicketPaid::Interstitial, 1, 4},
      {"none, interstitial accepted", 0, 1, 4, true, eTicketPaid::Interstitial, 1, 4},
      {"none, interstitial refused", 0, 1, 4, false, eTicketPaid::Free, 1, 0},
      {"interstitial pays past the largest int", kMaxInt - 1, kMaxInt, 4, true, eTicketPaid::Interstitial, 1,
       kMaxInt},
  };
  InterstitialAnswers ads;
  // ads is a local object, so the previous receiver is kept and put back at the end; otherwise a
  // pointer to a destroyed object would stay registered.
  IGameReports* before = UseGameReports(&ads);
  for (const auto& c : cases) {
    for (bool force : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (force ? ", forced" : ""));
      UserInfo& u = Load();
      u.GemCount = c.gems;
      u.Save();
      ads.accept = c.accepted;
      ads.asked.clear();
      EXPECT_EQ(u.PayGemTicket(c.cost, c.adGems, force, SaveMode::WithNextSave), c.paid);
      // Builds the expected list as c.asked copies of force. It is empty when gems pay, so this
      // checks both that no interstitial was requested and that the force flag was passed on
      // unchanged.
      EXPECT_EQ(ads.asked, std::vector<bool>(static_cast<size_t>(c.asked), force));
      EXPECT_EQ(u.GemCount, c.left);
      EXPECT_EQ(Stored("GemCount"), c.gems) << "written with the next save";
    }
  }
  UseGameReports(before);
}

TEST_F(UserInfoTest, NextStageAdvancesAndRepeatsTheLastStage) {
  struct Case {
    const char* what;
    int loaded;  // ProgramDefine::MaxStage
    int now, max, high, myScore;
    int expectNow, expectMax, expectHigh;
  };
  // The loaded count and the profile's own MaxStage are different things: the first is how many
  // stages exist, the second the furthest one reached. With 50 loaded, stage 48 advances to 49,
  // and 49 repeats. With 10 loaded, stage 20 is pulled back to 9 while the 20 reached is kept. The
  // high score becomes the larger of itself and the run's score, so 30 against 20 stays 30.
  const Case cases[] = {
      {"plain advance", 50, 3, 3, 10, 20, 4, 4, 20},
      {"replaying an earlier stage keeps MaxStage", 50, 3, 10, 30, 20, 4, 10, 30},
      {"last of 50 repeats", 50, 49, 49, 0, 0, 49, 49, 0},
      {"one before the last", 50, 48, 48, 0, 0, 49, 49, 0},
      {"a single stage", 1, 0, 0, 0, 5, 0, 0, 5},
      {"beyond the loaded stages is pulled back", 10, 20, 20, 0, 0, 9, 20, 0},
      {"no stages loaded stays on the first", 0, 0, 0, 0, 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    // NextStage takes the number of stages from this global, so it has to be set before the call.
    ProgramDefine::MaxStage = c.loaded;
    UserInfo& u = Load();
    u.NowStage = c.now;
    u.MaxStage = c.max;
    u.HighScore = c.high;
    u.MyScore = c.myScore;
    u.NextStage();
    EXPECT_EQ(u.NowStage, c.expectNow) << c.what;
    EXPECT_EQ(u.MaxStage, c.expectMax) << c.what;
    EXPECT_EQ(u.HighScore, c.expectHigh) << c.what;
    UserInfo& r = Load();
    EXPECT_EQ(r.NowStage, c.expectNow) << c.what << " (saved)";
    EXPECT_EQ(r.HighScore, c.expectHigh) << c.what << " (saved)";
  }
}

TEST_F(UserInfoTest, AvatarSuggestionComesOnceEvenAcrossRestarts) {
  UserInfo& u = Load();
  u.GemCount = 29;
  EXPECT_FALSE(u.IsAvatarMsg()) << "below 30 gems";
  EXPECT_EQ(u.AvatarChangeCount, 0);
  u.GemCount = 30;
  EXPECT_TRUE(u.IsAvatarMsg());
  EXPECT_EQ(u.AvatarChangeCount, 1);
  // The gems are still 30, so only the change count, now 1, holds back a second suggestion.
  EXPECT_FALSE(u.IsAvatarMsg());
  EXPECT_EQ(Prefs::GetInt("AvatarChangeCount", 0), 1) << "stored directly, at once";
  EXPECT_FALSE(SmartPlayerPrefs::HasKey("AvatarChangeCount_enc_check"));

  UserInfo& r = Load();  // a new run of the program
  r.GemCount = 100;
  EXPECT_FALSE(r.IsAvatarMsg());
}

TEST_F(UserInfoTest, AvatarChangeCountsAndBlocksTheSuggestion) {
  UserInfo& u = Load();
  // Changing the avatar raises the same counter that the suggestion checks, so a player who has
  // already changed avatars is not prompted, even with 40 gems.
  u.AvataChange();
  u.AvataChange();
  EXPECT_EQ(u.AvatarChangeCount, 2);
  EXPECT_EQ(Prefs::GetInt("AvatarChangeCount", 0), 2);
  u.GemCount = 40;
  EXPECT_FALSE(u.IsAvatarMsg());
  // Save does not write AvatarChangeCount, so the 2 loaded next comes from the direct writes made
  // by the changes themselves.
  u.Save();
  EXPECT_EQ(Load().AvatarChangeCount, 2);

  Prefs::SetInt("AvatarChangeCount", kMaxInt);  // a hand-made count stays at the largest int
  UserInfo& r = Load();
  r.AvataChange();
  EXPECT_EQ(r.AvatarChangeCount, kMaxInt);
}

TEST_F(UserInfoTest, LowestMissingJackpotLetter) {
  struct Case {
    int flag;
    int expected;
  };
  // The result is the lowest clear bit: 7 has bits 0 to 2 set and gives 3, while 0b1111011 lacks
  // bit 2 and gives 2. The value 0 has two meanings: letter 0 is missing, as for 126, or none is,
  // as for 127. A caller that must tell them apart has to look at the flag.
  const Case cases[] = {{0, 0}, {1, 1}, {7, 3}, {0b1111011, 2}, {0b0111111, 6}, {127, 0}, {126, 0}, {0b1000000, 0}};
  UserInfo& u = Load();
  for (const auto& c : cases) {
    u.JackpotFlag = c.flag;
    EXPECT_EQ(u.GetJackpotLetter(false), c.expected) << "flag " << c.flag;
  }
}

TEST_F(UserInfoTest, RandomJackpotLetterDrawsAgainOnlyWhenTheFirstIsHeld) {
  UserInfo& u = Load();
  // Replay the engine generator to know each draw in advance.
  for (int flag : {0, 7, 0b1010101, 127}) {
    u.JackpotFlag = flag;
    for (int n = 0; n < 50; ++n) {
      const uint64_t seed = 1000 + static_cast<uint64_t>(n);
      eng::Random ref(seed);
      const int first = ref.RangeInt(0, 7);
      // The second draw is taken as it comes, even if that letter is held too. With flag 7 a first
      // draw of 0, 1 or 2 leads to a second; with 127 every first draw does, and the result is
      // then a letter already held.
      const int expected = (flag & (1 << first)) ? ref.RangeInt(0, 7) : first;
      // Starts the play generator from the same seed as ref, so both give the same sequence.
      // Nothing may draw from it between this line and the call below, or the expected letter
      // would no longer match.
      eng::Random::SeedPlay(seed);
      const int got = u.GetJackpotLetter(true);
      EXPECT_EQ(got, expected) << "flag " << flag << " seed " << seed;
      EXPECT_GE(got, 0);
      EXPECT_LT(got, 7);
    }
  }
}

TEST_F(UserInfoTest, ResetForTestsDropsTheProfile) {
  UserInfo::Init();
  ASSERT_NE(UserInfo::Manager, nullptr);
  UserInfo::ResetForTests();
  EXPECT_EQ(UserInfo::Manager, nullptr);
}

}  // namespace
