/*
 * Turns two written-down states of a save into the name of the one operation that lies between
 * them. ParseState splits the text into a Table, ViewOf loads that table into a temporary store so
 * that the game's own profile code reads it, and Ledger::Classify compares two such views.
 * CheckHashes works on a Table alone and tells whether values and their companion rows agree. Both
 * readers put their store into the process-wide eng::Prefs and put the previous one back before
 * they return. A Ledger remembers the last daily reward, so one instance has to see the commits of
 * a save in order.
 */
#pragma once
// What the kill test knows of a save: the prefs table as written down (kill_state.h), read through
// the game's own profile and SmartPlayerPrefs, and the ledger that names the operation one commit
// made, or says why it is none (a mark without what it pays, a price without its goods, ...).
#include <algorithm>
#include <array>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/GPGSIds.h"
#include "core/SmartPlayerPrefs.h"
#include "core/UserInfo.h"
#include "engine/Prefs.h"
#include "stage/OutdoorWorld.h"
#include "ui/AvatarItem.h"
#include "ui/PanelDaily.h"
#include "ui/PanelFail.h"
#include "ui/PanelJackpot.h"
#include "ui/PanelResult.h"
#include "ui/PanelTitle.h"
#include "ui/RandomGiftBox.h"
#include "ui/UIStore.h"

namespace killcheck {

// ---- a state of the prefs table ----

struct Row {
  // Number of an eng::PrefKind. CheckHashes takes 0 as an integer, 1 as a float and anything else
  // as text.
  int kind = 0;
  std::string value;  // as SQLite quotes it
};
using Table = std::map<std::string, Row, std::less<>>;

// Undoes the escapes for newline, backslash and the two separators. An unknown escape or a lone
// backslash at the end stays as it is. A doubled backslash is consumed as a pair, so backslash,
// backslash, n gives a backslash and the letter n, not a newline.
inline std::string Unescape(std::string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '\\' || i + 1 >= s.size()) {
      out += s[i];
    } else if (s[i + 1] == 'n') {
      out += '\n', ++i;
    } else if (s[i + 1] == '\\') {
      out += '\\', ++i;
    } else if (s.substr(i + 1, 3) == "x1e") {
      // Adds three here and one in the loop header, which passes the four characters of the
      // escape.
      out += '\x1e', i += 3;
    } else if (s.substr(i + 1, 3) == "x1f") {
      out += '\x1f', i += 3;
    } else {
      out += s[i];
    }
  }
  return out;
}

// Rows are separated by 0x1e and their key, kind and value by 0x1f. The split comes before the
// unescaping, so an escaped separator inside a key or value can't cut a row. A last row without
// its separator still counts, a row with fewer than two field separators is dropped, and a
// repeated key keeps its last row.
inline Table ParseState(std::string_view text) {
  Table t;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\x1e', pos);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view row = text.substr(pos, end - pos);
    // With no separator in the row, a + 1 wraps round to 0 and the second search fails as well, so
    // the test below drops the row.
    const size_t a = row.find('\x1f'), b = row.find('\x1f', a + 1);
    if (a != std::string_view::npos && b != std::string_view::npos)
      t[Unescape(row.substr(0, a))] = {std::atoi(std::string(row.substr(a + 1, b - a - 1)).c_str()),
                                       Unescape(row.substr(b + 1))};
    pos = end + 1;
  }
  return t;
}

// Takes off SQLite's single quotes and turns each doubled quote inside into one: 'it''s' becomes
// it's. A value that doesn't start with a quote, such as a number, comes back unchanged.
inline std::string Unquote(const std::string& q) {
  if (q.size() < 2 || q.front() != '\'') return q;
  std::string out;
  for (size_t i = 1; i + 1 < q.size(); ++i) {
    out += q[i];
    if (q[i] == '\'' && q[i + 1] == '\'') ++i;
  }
  return out;
}

// The table in a store of the game's own, for the profile's and SmartPlayerPrefs' readers.
inline std::shared_ptr<eng::MemoryPrefStore> StoreOf(const Table& t) {
  auto store = std::make_shared<eng::MemoryPrefStore>();
  for (const auto& [key, row] : t) {
    if (row.kind == static_cast<int>(eng::PrefKind::Int)) store->SetInt(key, std::atoi(row.value.c_str()));
    else if (row.kind == static_cast<int>(eng::PrefKind::Float)) store->SetFloat(key, std::strtof(row.value.c_str(), nullptr));
    else store->SetString(key, Unquote(row.value));
  }
  return store;
}

// What the checks look at in one state, read through the game's profile.
struct View {
  bool profile = false;  // the profile has been saved at least once
  UserInfo user;
  // A copy of the parsed table, so it holds the rows as written down whatever Startup does to the
  // temporary store.
  Table raw;
  int Int(std::string_view key, int d = 0) const {
    auto it = raw.find(key);
    return it == raw.end() ? d : std::atoi(it->second.value.c_str());
  }
  bool Has(std::string_view key) const { return raw.count(key) > 0; }
};

// The profile reader takes no store argument, so the state is made the current store for the
// length of the read. The previous store has to be back before the return, or later preference
// calls would go to this state.
inline View ViewOf(const Table& t) {
  View v;
  v.raw = t;
  auto store = StoreOf(t);
  auto previous = eng::Prefs::Use(store);
  v.profile = SmartPlayerPrefs::HasKey("GemCount");
  v.user.Startup();
  eng::Prefs::Use(previous);
  return v;
}

// For GemCount these are GemCount_enc_check and GemCount_used_key. DeltaOf leaves such rows out,
// since they follow their value; CheckHashes is where they are compared.
inline bool IsCompanion(std::string_view key) {
  return key.ends_with("_enc_check") || key.ends_with("_used_key");
}

// The keys whose changes Classify judges through UserInfo's fields instead of by name. Avatars
// count from 1, as in the loops of Classify and DeltaOf. A profile key missing here would turn up
// among the outside keys and make Classify refuse the commit.
inline bool IsProfileKey(std::string_view key) {
  static const std::set<std::string, std::less<>> keys = [] {
    std::set<std::string, std::less<>> k{"MineObjectID", "MaxStage", "NowStage", "GemCount", "CashCount", "HighScore",
                                         "Jackpot"};
    for (int i = 0; i < UserInfo::ItemMax; ++i) k.insert("itm" + std::to_string(i));
    for (int i = 1; i < UserInfo::AvatarMax; ++i) k.insert("avat" + std::to_string(i));
    return k;
  }();
  return keys.count(key) > 0;
}

// Every hashed value matches its companions; every profile value has them. "" when so.
inline std::string CheckHashes(const Table& t) {
  // CheckEncryption is given no store, so this state has to be the current one while the loop
  // runs.
  auto store = StoreOf(t);
  auto previous = eng::Prefs::Use(store);
  std::string bad;
  for (const auto& [key, row] : t) {
    // Companion rows are dealt with first and leave the loop by continue, so only plain values
    // reach the profile test at the end.
    std::string_view base = key;
    if (base.ends_with("_used_key")) {
      base.remove_suffix(9);
      if (!t.count(std::string(base) + "_enc_check")) bad += " " + key + " without its check";
      continue;
    }
    if (base.ends_with("_enc_check")) {
      base.remove_suffix(10);
      auto v = t.find(base);
      if (v == t.end()) {
        bad += " " + key + " without its value";
        continue;
      }
      const char* type = v->second.kind == 0 ? "i" : v->second.kind == 1 ? "f" : "s";
      // The text has to be spelled as it was when hashed: an integer as stored, a float written
      // again by FloatText because SQLite may spell it differently, and a string without its
      // quotes.
      const std::string text = v->second.kind == 0   ? v->second.value
                               : v->second.kind == 1 ? SmartPlayerPrefs::FloatText(std::strtof(v->second.value.c_str(), nullptr))
                                                     : Unquote(v->second.value);
      if (!SmartPlayerPrefs::CheckEncryption(base, type, text)) bad += " " + std::string(base) + " fails its check";
      continue;
    }
    // Only profile values must have a check. Another key without companions passes, but one that
    // has a check must match it.
    if (IsProfileKey(key) && !t.count(key + "_enc_check")) bad += " " + key + " has no check";
  }
  eng::Prefs::Use(previous);
  return bad;
}

// ---- the operations a commit may be ----

struct Delta {
  int gems = 0, coins = 0;
  std::array<int, UserInfo::ItemMax> items{};
  // Bit masks of jackpot letters. Going from 5 to 7 gives newLetters 2 and lostLetters 0; going
  // from 127 to 0 gives lostLetters 127.
  int newLetters = 0, lostLetters = 0;
  std::vector<int> newAvatars;
  std::vector<std::string> added, removed, changed;  // keys outside the profile
};

inline bool None(const std::array<int, UserInfo::ItemMax>& a) {
  return std::all_of(a.begin(), a.end(), [](int n) { return n == 0; });
}
// Exactly one item kind changed, by `n`.
inline bool OneItem(const std::array<int, UserInfo::ItemMax>& a, int n) {
  // With n = 1, {0, 1, 0} passes, {1, 1, 0} fails because two kinds moved, and {0, 2, 0} fails on
  // the amount.
  int moved = 0;
  for (int x : a)
    if (x != 0) {
      if (x != n) return false;
      ++moved;
    }
  return moved == 1;
}
inline int Bits(int x) { return __builtin_popcount(static_cast<unsigned>(x)); }

// The non-profile keys a commit may change on their own: settings and marks that pay nothing.
inline bool Unpaid(std::string_view key) {
  static const std::set<std::string, std::less<>> keys{
      "sound", "vibration", "autouse", "lang", "rating", "ADStage", UIStore::NextADShowTimeKey, "AvatarChangeCount",
      PanelJackpot::ShowKey};
  if (keys.count(key)) return true;
  for (std::string_view o : OutdoorWorld::ObjKeys)
    if (key == o) return true;  // a decoration opened with the stage's item already marked
  return false;
}

// Classify works by elimination and the first match wins, so the order of its tests is part of the
// result. Commits recognised by a key come first, then those that change the avatar or the stage,
// and last those known only by their amounts.
class Ledger {
 public:
  // The operation that leads from `a` to `b`, or why none does (the reason starts with "!").
  std::string Classify(const View& a, const View& b) {
    const Delta d = DeltaOf(a, b);
    const UserInfo &u = a.user, &w = b.user;
    // Nothing goes back.
    if (w.MaxStage < u.MaxStage) return "!the stage reached went back";
    for (int i = 1; i < UserInfo::AvatarMax; ++i)
      if (u.AvatarArray[i] && !w.AvatarArray[i]) return "!avatar " + std::to_string(i) + " is no longer owned";
    // The store's wait is the one outside key that may disappear. Its removal doesn't enter `keys`
    // below, so such a commit is judged by its other changes.
    for (const std::string& k : d.removed)
      if (k != UIStore::NextADShowTimeKey) return "!mark " + k + " went away";
    if (b.Int("colCount") < a.Int("colCount")) return "!the album lost collectibles";
    // 127 is all seven letter bits set. Letters may only go all at once from a full set; whether
    // the gems came with them is tested further down.
    if (d.lostLetters && !(u.JackpotFlag == 127 && w.JackpotFlag == 0)) return "!jackpot letters went away unpaid";

    const bool stageSame = w.NowStage == u.NowStage && w.MaxStage == u.MaxStage && w.HighScore == u.HighScore;
    const bool avatarSame = d.newAvatars.empty() && w.MineObjectID == u.MineObjectID;
    const bool profileRest = stageSame && avatarSame;  // besides the wallet
    std::vector<std::string> keys = d.added;
    keys.insert(keys.end(), d.changed.begin(), d.changed.end());
    // True for an empty list too, so a commit that touches no outside key counts as onlyUnpaid.
    const bool onlyUnpaid = std::all_of(keys.begin(), keys.end(), [](const std::string& k) { return Unpaid(k); });
    const bool noKeys = keys.empty();
    const bool walletSame = d.gems == 0 && d.coins == 0 && None(d.items) && !d.newLetters && !d.lostLetters;
    // The wallet moved by exactly these gems and coins, with no item and no new letter. Lost
    // letters aren't looked at, which lets the jackpot test use it.
    auto only = [&](int gems, int coins) { return d.gems == gems && d.coins == coins && None(d.items) && !d.newLetters; };

    if (!a.profile && b.profile) {
      // A first save holds either no gems or the starting gems already; any other balance has no
      // source.
      if (w.GemCount != 0 && w.GemCount != PanelDaily::StartGems) return "!a new profile with " + std::to_string(w.GemCount) + " gems";
      return "profile created";
    }
    if (!a.profile) return onlyUnpaid ? "settings" : "!keys before the profile";

    // The day's reward: its two marks and what it pays, at most once a day.
    if (std::count(keys.begin(), keys.end(), PanelDaily::TodayKey)) {
      // The count has to rise by one, so the day's count is itself among the changed keys. With
      // TodayKey that makes two, and the size test below shuts out any third key.
      const int day = b.Int(PanelDaily::DayCountKey);
      const PanelDaily::Reward r = PanelDaily::RewardOf(day);
      if (day != a.Int(PanelDaily::DayCountKey) + 1) return "!a day counted without its count";
      if (!profileRest || !only(r.gems, r.coins) || keys.size() != 2) return "!a day counted without its reward";
      // Opens the one repeat of this reward that the video may pay in a later commit.
      videoDay_ = day;
      return "daily reward";
    }
    if (std::count(keys.begin(), keys.end(), PanelDaily::DayCountKey)) return "!a day's count without the day";
    if (std::count(keys.begin(), keys.end(), PanelDaily::FirstKey)) {
      // Compares the balance after the commit, not the gain, so a profile that was created with
      // the starting gems passes as well.
      if (keys.size() != 1 || w.GemCount != PanelDaily::StartGems || !profileRest) return "!the first start's mark without its gems";
      return "first start";
    }
    // An achievement's mark lands with its reward.
    for (const std::string& k : d.added)
      if (const GPGSIds::Entry* e = GPGSIds::Find(k)) {
        // The mark must be the only outside key, so two achievements in one commit are refused
        // even if both rewards are there.
        if (keys.size() != 1 || !profileRest) return "!achievement " + std::string(e->name) + " with other changes";
        bool paid = false;
        switch (e->reward) {
          case GPGSIds::eReward::None: paid = walletSame; break;
          case GPGSIds::eReward::Gem1: paid = only(1, 0); break;
          case GPGSIds::eReward::RandomItem1: paid = d.gems == 0 && d.coins == 0 && OneItem(d.items, 1) && !d.newLetters; break;
          case GPGSIds::eReward::EachItem1:
          case GPGSIds::eReward::EachItem2: {
            const int n = e->reward == GPGSIds::eReward::EachItem1 ? 1 : 2;
            paid = d.gems == 0 && d.coins == 0 && !d.newLetters &&
                   std::all_of(d.items.begin(), d.items.end(), [n](int x) { return x == n; });
            break;
          }
        }
        if (!paid) return "!achievement " + std::string(e->name) + " marked without its reward";
        return "achievement " + std::string(e->name);
      }
    // An item picked up in play: the stage's mark with the item or the decoration it opened.
    for (const std::string& k : d.added)
      if (k.starts_with("hit_") && k.ends_with("_item")) {
        // Opening a decoration adds its own key beside the stage's mark and leaves the wallet
        // alone. Otherwise the mark stands by itself and exactly one item is gained.
        const bool decoration = keys.size() == 2 && std::any_of(keys.begin(), keys.end(), [](const std::string& x) {
          return std::find(OutdoorWorld::ObjKeys.begin(), OutdoorWorld::ObjKeys.end(), x) != OutdoorWorld::ObjKeys.end();
        });
        const bool item = keys.size() == 1 && d.gems == 0 && d.coins == 0 && OneItem(d.items, 1);
        if (!profileRest || !(decoration ? walletSame : item)) return "!" + k + " marked without the item it gave";
        return "item picked up";
      }
    // A collectible of a clear lands with the clear's stars.
    if (std::count(keys.begin(), keys.end(), std::string("colCount"))) {
      // One collectible at a time, and exactly one other key with it.
      const bool one = b.Int("colCount") == a.Int("colCount") + 1 && keys.size() == 2;
      if (!one || !profileRest || d.gems < 1 || d.gems > PanelResult::StarCount || d.coins || !None(d.items) || d.newLetters)
        return "!a collectible without its clear";
      return "clear with a collectible";
    }
    if (!onlyUnpaid) return "!keys changed: " + keys.front();

    // The avatars: bought with their price, or chosen among those owned.
    if (!d.newAvatars.empty()) {
      // One avatar for its full price in its own currency, and it is worn at once: MineObjectID
      // has to become the new id in the same commit.
      const int id = d.newAvatars.front();
      const AvatarItem::PriceTag p = AvatarItem::Prices[static_cast<size_t>(id)];
      const bool paid = p.money == eMoneyType::Gem ? only(-p.amount, 0) : only(0, -p.amount);
      if (d.newAvatars.size() != 1 || !paid || w.MineObjectID != id || !stageSame) return "!avatar " + std::to_string(id) + " without its price";
      return "avatar bought";
    }
    if (w.MineObjectID != u.MineObjectID) {
      if (!w.AvatarArray[static_cast<size_t>(w.MineObjectID)] || !walletSame || !stageSame) return "!an avatar chosen with other changes";
      return "avatar chosen";
    }
    // The next stage: the stage moves on with the best score; nothing is paid with it.
    if (!stageSame) {
      // From stage 4 with maximum 4 to stage 5, the maximum must become 5; from stage 2 to 3 with
      // maximum 9 it must stay 9. An unchanged NowStage covers a commit that only raises the best
      // score.
      const bool next = (w.NowStage == u.NowStage + 1 || w.NowStage == u.NowStage) &&
                        w.MaxStage == std::max(u.MaxStage, w.NowStage) && w.HighScore >= u.HighScore;
      if (!next || !walletSame) return "!the stage moved with other changes";
      return "next stage";
    }
    // The jackpot: all seven letters for its gems.
    if (d.lostLetters) {
      if (!only(PanelJackpot::JackPotJewel, 0) && !(d.gems == PanelJackpot::JackPotJewel && d.coins == 0 && None(d.items)))
        return "!the jackpot's letters without its gems";
      return "jackpot";
    }
    // Past this line the wallet has changed, so each remaining case must account for every gem,
    // coin, item and letter.
    if (walletSame) return noKeys ? "nothing" : "marks";
    if (!noKeys && !(keys.size() == 1 && keys.front() == UIStore::NextADShowTimeKey)) return "!the wallet changed with " + keys.front();

    // The store.
    for (size_t i = 0; i < UIStore::ItemOffers.size(); ++i) {
      const UIStore::ItemOffer& o = UIStore::ItemOffers[i];
      std::array<int, UserInfo::ItemMax> goods{};
      // The whole item array is compared, so an offer matches only if its own kind rose by its
      // count and no other kind moved.
      goods[static_cast<size_t>(o.item)] = o.count;
      if (d.items == goods && !d.newLetters &&
          (o.money == eMoneyType::Gem ? d.gems == -o.price && d.coins == 0 : d.coins == -o.price && d.gems == 0))
        return "store item " + std::to_string(i);
    }
    if (only(UIStore::ExchangeGems, -UIStore::ExchangeCoins)) return "store gems for coins";
    {
      std::array<int, UserInfo::ItemMax> set{};
      for (size_t i = 0; i < set.size(); ++i) set[i] = UIStore::ItemSetCounts[i];
      if (d.items == set && d.gems == -UIStore::ItemSetGems && d.coins == 0 && !d.newLetters) return "store item set";
    }
    if (!noKeys) {
      // The video's gems may be saved together with the new wait. The same gems without the key
      // are matched in the table of single amounts.
      if (only(UIStore::VideoGems, 0)) return "store video";
      return "!the store's wait with other changes";
    }
    // Credits and prices of one kind.
    if (videoDay_ > 0) {
      // Tested before the single amounts, so a payment equal to the day's reward is named as the
      // daily video while that is still open, and uses it up.
      const PanelDaily::Reward r = PanelDaily::RewardOf(videoDay_);
      if (only(r.gems, r.coins) && (r.gems != 0 || r.coins != 0)) {
        videoDay_ = 0;  // once a day
        return "daily video";
      }
    }
    struct Single {
      int gems, coins;
      const char* what;
    } singles[] = {
        {1, 0, "gem picked up or paid"},
        {0, 1, "coin picked up or paid"},
        {-PanelTitle::TicketPrice, 0, "gem ticket"},
        {-PanelFail::ContinuePrice, 0, "continue ticket"},
        {PanelTitle::InterstitialGems, 0, "interstitial gems"},
        {PanelFail::ContinueAdGems, 0, "interstitial gems"},
        {UIStore::VideoGems, 0, "video gems"},
        {2 * PanelResult::VideoGemsPerStar, 0, "result video"},
        {3 * PanelResult::VideoGemsPerStar, 0, "result video"},
        {RandomGiftBox::RewardGems, 0, "gift box gems"},
    };
    // The first row that fits gives the name, so amounts that happen to be equal share the earlier
    // name. A clear that pays one gem and nothing else is reported here as a gem picked up or
    // paid.
    for (const Single& s : singles)
      if (only(s.gems, s.coins)) return s.what;
    if (d.gems == 0 && d.coins == 0 && !d.newLetters && OneItem(d.items, 1)) return "item given";
    if (d.gems == 0 && d.coins == 0 && !d.newLetters && OneItem(d.items, -1)) return "item used";
    if (d.gems == 0 && d.coins == 0 && None(d.items) && Bits(d.newLetters) == 1) return "letter given";
    // A clear: its stars' gems, with one reward at most.
    if (d.gems >= 1 && d.gems <= PanelResult::StarCount + 3) {
      // Gems beyond the stars count as one reward, as do a coin, an item and a letter. StarCount
      // gems with a coin make 1 and pass; StarCount + 1 gems with a coin make 2 and are refused.
      const int extra = d.gems > PanelResult::StarCount ? 1 : 0;
      const int rewards = extra + (d.coins == 1 ? 1 : 0) + (OneItem(d.items, 1) ? 1 : 0) + (Bits(d.newLetters) == 1 ? 1 : 0);
      const bool clean = (d.coins == 0 || d.coins == 1) && (None(d.items) || OneItem(d.items, 1)) && Bits(d.newLetters) <= 1;
      if (clean && rewards <= 1) return "clear";
    }
    return "!gems " + std::to_string(d.gems) + ", coins " + std::to_string(d.coins) + " match no operation";
  }

 private:
  // Differences are b minus a, so a price shows up as a negative number. Companion and profile
  // keys are kept out of the three key lists; the profile's changes are in the other fields or
  // compared directly in Classify.
  static Delta DeltaOf(const View& a, const View& b) {
    Delta d;
    d.gems = b.user.GemCount - a.user.GemCount;
    d.coins = b.user.CashCount - a.user.CashCount;
    for (int i = 0; i < UserInfo::ItemMax; ++i) d.items[i] = b.user.ItemArray[i] - a.user.ItemArray[i];
    d.newLetters = b.user.JackpotFlag & ~a.user.JackpotFlag;
    d.lostLetters = a.user.JackpotFlag & ~b.user.JackpotFlag;
    for (int i = 1; i < UserInfo::AvatarMax; ++i)
      if (b.user.AvatarArray[i] && !a.user.AvatarArray[i]) d.newAvatars.push_back(i);
    for (const auto& [k, row] : b.raw) {
      if (IsCompanion(k) || IsProfileKey(k)) continue;
      auto it = a.raw.find(k);
      if (it == a.raw.end()) d.added.push_back(k);
      else if (it->second.value != row.value || it->second.kind != row.kind) d.changed.push_back(k);
    }
    for (const auto& [k, row] : a.raw)
      if (!IsCompanion(k) && !IsProfileKey(k) && !b.raw.count(k)) d.removed.push_back(k);
    return d;
  }

  // 0 when no repeat is open. A later daily reward overwrites it, so an unused video of an earlier
  // day lapses.
  int videoDay_ = 0;  // the day whose reward a video may pay once more
};

}  // namespace killcheck
