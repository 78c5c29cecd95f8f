// The kill test's ledger: a commit is whole when it is one operation of the game with its price and
// its goods, and torn when a kill between two of its writes would leave a mark without its reward,
// a price without its goods or goods without their price.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "core/GPGSIds.h"
#include "core/UserInfo.h"
#include "core_test_support.h"
#include "engine/Prefs.h"
#include "tools/kill_ledger.h"

namespace {

// A store that also writes down its rows as the kill test reads them from a file.
class TableStore final : public eng::PrefStore {
 public:
  // Holds one row per key, its kind as a number beside its value as text. The typed getters read
  // mem_ and never this map, so every setter and delete has to change both, or the ledger would
  // judge a save that the game doesn't see.
  killcheck::Table table;
  bool HasKey(std::string_view key) const override { return mem_.HasKey(key); }
  int GetInt(std::string_view key, int d) const override { return mem_.GetInt(key, d); }
  float GetFloat(std::string_view key, float d) const override { return mem_.GetFloat(key, d); }
  std::string GetString(std::string_view key, std::string_view d) const override { return mem_.GetString(key, d); }
  // SetInt("today", 152) leaves 152 in mem_ for later reads and a row with the Int kind and the
  // text "152" in the table. A second set of the same key replaces the row.
  void SetInt(std::string_view key, int v) override {
    mem_.SetInt(key, v);
    table[std::string(key)] = {static_cast<int>(eng::PrefKind::Int), std::to_string(v)};
  }
  void SetFloat(std::string_view key, float v) override {
    mem_.SetFloat(key, v);
    // std::to_string writes six decimals, so 0.5 is stored as "0.500000".
    table[std::string(key)] = {static_cast<int>(eng::PrefKind::Float), std::to_string(v)};
  }
  void SetString(std::string_view key, std::string_view v) override {
    mem_.SetString(key, v);
    // The text is kept as a quoted SQL literal with each inner quote doubled: it's becomes
    // 'it''s', and an empty value becomes ''.
    std::string q = "'";
    for (char c : v) q += c == '\'' ? std::string("''") : std::string(1, c);
    table[std::string(key)] = {static_cast<int>(eng::PrefKind::String), q + "'"};
  }
  void DeleteKey(std::string_view key) override {
    mem_.DeleteKey(key);
    // The row has to go as well, because the ledger tells a mark that is gone by its missing key.
    table.erase(std::string(key));
  }
  void DeleteAll() override {
    mem_.DeleteAll();
    table.clear();
  }
  void Flush() override {}
  void BeginBatch() override {}
  void EndBatch() override {}
  // Each write reaches the table at once, so the batch calls change nothing and the depth stays 0
  // even between BeginBatch and EndBatch.
  int BatchDepth() const override { return 0; }

 private:
  eng::MemoryPrefStore mem_;
};

class KillLedgerTest : public ::testing::Test {
 protected:
  // Members are built before this body runs, so env_ is already in place when the ids load. They
  // are loaded here because the cases use an achievement id as a preference key.
  KillLedgerTest() { GPGSIds::Load(); }

  // A save as the game writes it: a profile of 50 gems and 10 coins on stage 5 with `edit` applied,
  // and plain marks beside it.
  killcheck::View Save(const std::function<void(UserInfo&)>& edit, const std::map<std::string, int>& marks) {
    auto store = std::make_shared<TableStore>();
    // From here on UserInfo and the marks write into the new, empty store. Use hands back the
    // store it replaces, which is put back below once the marks are written.
    auto previous = eng::Prefs::Use(store);
    {
      // The inner block ends the profile's life while the table store is still the current one.
      // The edit runs after the defaults, so it can override any of them, and before Save, so its
      // changes reach the table.
      UserInfo u;
      u.GemCount = 50;
      u.CashCount = 10;
      u.NowStage = u.MaxStage = 5;
      edit(u);
      u.Save();
    }
    // Marks are written straight to the preferences, without going through UserInfo.
    for (const auto& [key, value] : marks) eng::Prefs::SetInt(key, value);
    eng::Prefs::Use(previous);
    return killcheck::ViewOf(store->table);
  }

  coretest::FoundationEnv env_;
};

TEST_F(KillLedgerTest, NamesWholeOperationsAndRefusesTornOnes) {
  using Edit = std::function<void(UserInfo&)>;
  // Leaves the default profile as it is. A case with it on both sides differs only in its marks.
  const Edit same = [](UserInfo&) {};
  const std::string& firstJackpot = GPGSIds::achievement_the_first_jackpot;
  // One commit, given as the saves on either side of it. Going from 50 gems to 40 with
  // ItemArray[0] set to 2 is a purchase; going from 50 to 30 with no goods, or getting the items
  // at 50 gems still, is torn.
  struct Case {
    const char* what;
    Edit before, after;  // the save after the commit is `before` with `after` applied on top
    // Nothing carries over from the first save to the second, so a mark that is meant to stay must
    // be listed in both. The last case leaves c_0 out of the second list to make it vanish.
    std::map<std::string, int> marksBefore, marksAfter;
    bool whole;
  } cases[] = {
      {"an item bought with its price", same, [](UserInfo& u) { u.GemCount = 40, u.ItemArray[0] = 2; }, {}, {}, true},
      {"a price paid for nothing", same, [](UserInfo& u) { u.GemCount = 30; }, {}, {}, false},
      {"items without their price", same, [](UserInfo& u) { u.ItemArray[0] = 2; }, {}, {}, false},
      {"the item set with its price", [](UserInfo& u) { u.GemCount = 150; },
       [](UserInfo& u) { u.GemCount = 50, u.ItemArray = {3, 1, 1, 1}; }, {}, {}, true},
      {"an avatar bought with its price", same, [](UserInfo& u) { u.GemCount = 20, u.AvatarArray[1] = 1, u.MineObjectID = 1; },
       {}, {}, true},
      {"an avatar owned without its price", same, [](UserInfo& u) { u.AvatarArray[1] = 1, u.MineObjectID = 1; }, {}, {}, false},
      {"an owned avatar no longer owned", [](UserInfo& u) { u.AvatarArray[3] = 1; }, [](UserInfo& u) { u.AvatarArray[3] = 0; },
       {}, {}, false},
      {"the day's marks with its reward", same, [](UserInfo& u) { u.GemCount = 55; }, {{"today", 152}, {"dayCount", 0}},
       {{"today", 153}, {"dayCount", 1}}, true},
      {"the day's marks without its reward", same, same, {{"today", 152}, {"dayCount", 0}},
       {{"today", 153}, {"dayCount", 1}}, false},
      {"the day counted without its day", same, [](UserInfo& u) { u.GemCount = 55; }, {{"today", 152}, {"dayCount", 0}},
       {{"today", 152}, {"dayCount", 1}}, false},
      {"the first jackpot's mark with one of each item", same, [](UserInfo& u) { u.ItemArray = {1, 1, 1, 1}; }, {},
       {{firstJackpot, 1}}, true},
      {"the first jackpot's mark without its items", same, same, {}, {{firstJackpot, 1}}, false},
      {"the jackpot's letters for its gems", [](UserInfo& u) { u.JackpotFlag = 127; },
       [](UserInfo& u) { u.JackpotFlag = 0, u.GemCount = 350; }, {}, {}, true},
      {"the jackpot's letters gone unpaid", [](UserInfo& u) { u.JackpotFlag = 127; }, [](UserInfo& u) { u.JackpotFlag = 0; }, {},
       {}, false},
      {"an item pickup's mark with its item", same, [](UserInfo& u) { u.ItemArray[2] = 1; }, {}, {{"hit_5_item", 1}}, true},
      {"an item pickup's mark alone", same, same, {}, {{"hit_5_item", 1}}, false},
      {"a collectible with its clear's stars", same, [](UserInfo& u) { u.GemCount = 53; }, {{"colCount", 2}},
       {{"colCount", 3}, {"c_2", 7}}, true},
      {"a collectible without its clear", same, same, {{"colCount", 2}}, {{"colCount", 3}, {"c_2", 7}}, false},
      {"the next stage with the best score", same, [](UserInfo& u) { u.NowStage = u.MaxStage = 6, u.HighScore = 640; }, {}, {},
       true},
      {"the stage reached gone back", same, [](UserInfo& u) { u.NowStage = u.MaxStage = 4; }, {}, {}, false},
      {"an option switched", same, same, {{"sound", 1}}, {{"sound", 0}}, true},
      {"a mark gone", same, same, {{"rating", 1}, {"c_0", 4}}, {{"rating", 1}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const killcheck::View a = Save(c.before, c.marksBefore);
    // The second save starts from a new store too, so `before` is run again for `after` to build
    // on: AvatarArray[3] is first set to 1, then back to 0.
    const killcheck::View b = Save([&](UserInfo& u) { c.before(u), c.after(u); }, c.marksAfter);
    // A ledger remembers what it has classified, as the daily video test relies on, so each case
    // gets its own.
    killcheck::Ledger ledger;
    const std::string op = ledger.Classify(a, b);
    // A name that starts with "!" is a refusal and anything else names a whole operation. The name
    // is printed on failure to show what the ledger took the step for.
    EXPECT_EQ(!op.starts_with("!"), c.whole) << op;
  }
}

// The coins go 10, 11, 12, 13 while the marks change only at the first step. The last two steps
// look the same, one coin each, so only the ledger's memory of the earlier ones can tell them
// apart. All three must go through one ledger, in this order.
TEST_F(KillLedgerTest, ADaysVideoPaysItsRewardOnceMore) {
  const killcheck::View before = Save([](UserInfo&) {}, {{"today", 152}, {"dayCount", 1}});
  const killcheck::View counted = Save([](UserInfo& u) { u.CashCount = 11; }, {{"today", 153}, {"dayCount", 2}});
  const killcheck::View video = Save([](UserInfo& u) { u.CashCount = 12; }, {{"today", 153}, {"dayCount", 2}});
  const killcheck::View again = Save([](UserInfo& u) { u.CashCount = 13; }, {{"today", 153}, {"dayCount", 2}});
  killcheck::Ledger ledger;
  EXPECT_EQ(ledger.Classify(before, counted), "daily reward");
  EXPECT_EQ(ledger.Classify(counted, video), "daily video");
  // A second coin is no second video: it is a coin picked up in play.
  EXPECT_EQ(ledger.Classify(video, again), "coin picked up or paid");
}

// CheckHashes returns an empty string when every hashed value agrees with its companion rows,
// otherwise a text naming the value at fault. The tests look for a part of that text, so other
// complaints may stand beside it.
TEST_F(KillLedgerTest, AHashedValueThatDoesNotMatchItsCompanionsIsNamed) {
  killcheck::View v = Save([](UserInfo&) {}, {});
  EXPECT_EQ(killcheck::CheckHashes(v.raw), "");
  killcheck::Table edited = v.raw;
  // Only the value's own row changes, from 50 to 5000; its companion rows still belong to 50.
  edited["GemCount"].value = "5000";
  EXPECT_NE(killcheck::CheckHashes(edited).find("GemCount fails its check"), std::string::npos);
  // Starts again from the untouched save, so the changed GemCount plays no part in this check.
  killcheck::Table bare = v.raw;
  bare.erase("CashCount_enc_check");
  EXPECT_NE(killcheck::CheckHashes(bare).find("CashCount has no check"), std::string::npos);
}

}  // namespace
