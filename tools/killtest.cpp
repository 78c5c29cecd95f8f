// The kill test: plays the headless game on one save over and over and kills it with SIGKILL,
// right after each single write to the save (through the hook library, libringsip_killhook.so) or
// at random moments, then checks what a restart would find with the game's own store and profile:
//
//   - the database opens (the game's store takes it, nothing moved aside) and passes
//     PRAGMA integrity_check;
//   - every hashed value matches its companions;
//   - the table is a state the game committed (after a write kill: exactly the last one before it);
//   - nothing went back from the start (stages reached, marks, owned avatars, collectibles);
//   - the change from the start is a sum of whole operations, each at most once: every commit of
//     the uninterrupted run, one after the other, is one operation of the game with its price and
//     its goods (a purchase with what it buys, a mark with what it pays, a day's reward once, ...).
//
//   killtest --game PROGRAM --hook LIBRARY --assets DIR --start SAVE --name NAME
//            (--script FILE | --demo SECONDS) [--clock T] [--seed N]
//            [--writes] [--random N] [--random-seed N] [--jobs N] [--work DIR] [--verbose]
//
// SAVE is copied for every run (with SAVE's ".gameservice.db" beside it when there is one). The
// last line is the summary: "kill test NAME: kills K, points P, bad B"; exit code 0 only for B = 0.
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "core/GPGSIds.h"
#include "core/SmartPlayerPrefs.h"
#include "core/UserInfo.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Settings.h"
#include "engine/SqlitePrefStore.h"
#include "kill_state.h"
#include "stage/OutdoorWorld.h"
#include "ui/AvatarItem.h"
#include "ui/PanelDaily.h"
#include "ui/PanelFail.h"
#include "ui/PanelJackpot.h"
#include "ui/PanelResult.h"
#include "ui/PanelTitle.h"
#include "ui/RandomGiftBox.h"
#include "ui/UIStore.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

struct Options {
  std::string game, hook, assets, start, name = "kill", script, clock, seed, work;
  double demo = 0;
  bool writes = false;
  int random = 0;
  unsigned randomSeed = 17;
  int jobs = 2;
  bool verbose = false;
};

// ---- a state of the prefs table ----

struct Row {
  int kind = 0;
  std::string value;  // as SQLite quotes it
};
using Table = std::map<std::string, Row, std::less<>>;

std::string Unescape(std::string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '\\' || i + 1 >= s.size()) {
      out += s[i];
    } else if (s[i + 1] == 'n') {
      out += '\n', ++i;
    } else if (s[i + 1] == '\\') {
      out += '\\', ++i;
    } else if (s.substr(i + 1, 3) == "x1e") {
      out += '\x1e', i += 3;
    } else if (s.substr(i + 1, 3) == "x1f") {
      out += '\x1f', i += 3;
    } else {
      out += s[i];
    }
  }
  return out;
}

Table ParseState(std::string_view text) {
  Table t;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\x1e', pos);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view row = text.substr(pos, end - pos);
    const size_t a = row.find('\x1f'), b = row.find('\x1f', a + 1);
    if (a != std::string_view::npos && b != std::string_view::npos)
      t[Unescape(row.substr(0, a))] = {std::atoi(std::string(row.substr(a + 1, b - a - 1)).c_str()),
                                       Unescape(row.substr(b + 1))};
    pos = end + 1;
  }
  return t;
}

std::string Unquote(const std::string& q) {
  if (q.size() < 2 || q.front() != '\'') return q;
  std::string out;
  for (size_t i = 1; i + 1 < q.size(); ++i) {
    out += q[i];
    if (q[i] == '\'' && q[i + 1] == '\'') ++i;
  }
  return out;
}

// The table in a store of the game's own, for the profile's and SmartPlayerPrefs' readers.
std::shared_ptr<eng::MemoryPrefStore> StoreOf(const Table& t) {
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
  Table raw;
  int Int(std::string_view key, int d = 0) const {
    auto it = raw.find(key);
    return it == raw.end() ? d : std::atoi(it->second.value.c_str());
  }
  bool Has(std::string_view key) const { return raw.count(key) > 0; }
};

View ViewOf(const Table& t) {
  View v;
  v.raw = t;
  auto store = StoreOf(t);
  auto previous = eng::Prefs::Use(store);
  v.profile = SmartPlayerPrefs::HasKey("GemCount");
  v.user.Startup();
  eng::Prefs::Use(previous);
  return v;
}

bool IsCompanion(std::string_view key) {
  return key.ends_with("_enc_check") || key.ends_with("_used_key");
}

bool IsProfileKey(std::string_view key) {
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
std::string CheckHashes(const Table& t) {
  auto store = StoreOf(t);
  auto previous = eng::Prefs::Use(store);
  std::string bad;
  for (const auto& [key, row] : t) {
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
      const std::string text = v->second.kind == 0   ? v->second.value
                               : v->second.kind == 1 ? SmartPlayerPrefs::FloatText(std::strtof(v->second.value.c_str(), nullptr))
                                                     : Unquote(v->second.value);
      if (!SmartPlayerPrefs::CheckEncryption(base, type, text)) bad += " " + std::string(base) + " fails its check";
      continue;
    }
    if (IsProfileKey(key) && !t.count(key + "_enc_check")) bad += " " + key + " has no check";
  }
  eng::Prefs::Use(previous);
  return bad;
}

// ---- the operations a commit may be ----

struct Delta {
  int gems = 0, coins = 0;
  std::array<int, UserInfo::ItemMax> items{};
  int newLetters = 0, lostLetters = 0;
  std::vector<int> newAvatars;
  std::vector<std::string> added, removed, changed;  // keys outside the profile
};

bool None(const std::array<int, UserInfo::ItemMax>& a) {
  return std::all_of(a.begin(), a.end(), [](int n) { return n == 0; });
}
// Exactly one item kind changed, by `n`.
bool OneItem(const std::array<int, UserInfo::ItemMax>& a, int n) {
  int moved = 0;
  for (int x : a)
    if (x != 0) {
      if (x != n) return false;
      ++moved;
    }
  return moved == 1;
}
int Bits(int x) { return __builtin_popcount(static_cast<unsigned>(x)); }

// The non-profile keys a commit may change on their own: settings and marks that pay nothing.
bool Unpaid(std::string_view key) {
  static const std::set<std::string, std::less<>> keys{
      "sound", "vibration", "autouse", "lang", "rating", "ADStage", UIStore::NextADShowTimeKey, "AvatarChangeCount",
      PanelJackpot::ShowKey};
  if (keys.count(key)) return true;
  for (std::string_view o : OutdoorWorld::ObjKeys)
    if (key == o) return true;  // a decoration opened with the stage's item already marked
  return false;
}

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
    for (const std::string& k : d.removed)
      if (k != UIStore::NextADShowTimeKey) return "!mark " + k + " went away";
    if (b.Int("colCount") < a.Int("colCount")) return "!the album lost collectibles";
    if (d.lostLetters && !(u.JackpotFlag == 127 && w.JackpotFlag == 0)) return "!jackpot letters went away unpaid";

    const bool stageSame = w.NowStage == u.NowStage && w.MaxStage == u.MaxStage && w.HighScore == u.HighScore;
    const bool avatarSame = d.newAvatars.empty() && w.MineObjectID == u.MineObjectID;
    const bool profileRest = stageSame && avatarSame;  // besides the wallet
    std::vector<std::string> keys = d.added;
    keys.insert(keys.end(), d.changed.begin(), d.changed.end());
    const bool onlyUnpaid = std::all_of(keys.begin(), keys.end(), [](const std::string& k) { return Unpaid(k); });
    const bool noKeys = keys.empty();
    const bool walletSame = d.gems == 0 && d.coins == 0 && None(d.items) && !d.newLetters && !d.lostLetters;
    auto only = [&](int gems, int coins) { return d.gems == gems && d.coins == coins && None(d.items) && !d.newLetters; };

    if (!a.profile && b.profile) {
      if (w.GemCount != 0 && w.GemCount != PanelDaily::StartGems) return "!a new profile with " + std::to_string(w.GemCount) + " gems";
      return "profile created";
    }
    if (!a.profile) return onlyUnpaid ? "settings" : "!keys before the profile";

    // The day's reward: its two marks and what it pays, at most once a day.
    if (std::count(keys.begin(), keys.end(), PanelDaily::TodayKey)) {
      const int day = b.Int(PanelDaily::DayCountKey);
      const PanelDaily::Reward r = PanelDaily::RewardOf(day);
      if (day != a.Int(PanelDaily::DayCountKey) + 1) return "!a day counted without its count";
      if (!profileRest || !only(r.gems, r.coins) || keys.size() != 2) return "!a day counted without its reward";
      videoDay_ = day;
      return "daily reward";
    }
    if (std::count(keys.begin(), keys.end(), PanelDaily::DayCountKey)) return "!a day's count without the day";
    if (std::count(keys.begin(), keys.end(), PanelDaily::FirstKey)) {
      if (keys.size() != 1 || w.GemCount != PanelDaily::StartGems || !profileRest) return "!the first start's mark without its gems";
      return "first start";
    }
    // An achievement's mark lands with its reward.
    for (const std::string& k : d.added)
      if (const GPGSIds::Entry* e = GPGSIds::Find(k)) {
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
        const bool decoration = keys.size() == 2 && std::any_of(keys.begin(), keys.end(), [](const std::string& x) {
          return std::find(OutdoorWorld::ObjKeys.begin(), OutdoorWorld::ObjKeys.end(), x) != OutdoorWorld::ObjKeys.end();
        });
        const bool item = keys.size() == 1 && d.gems == 0 && d.coins == 0 && OneItem(d.items, 1);
        if (!profileRest || !(decoration ? walletSame : item)) return "!" + k + " marked without the item it gave";
        return "item picked up";
      }
    // A collectible of a clear lands with the clear's stars.
    if (std::count(keys.begin(), keys.end(), std::string("colCount"))) {
      const bool one = b.Int("colCount") == a.Int("colCount") + 1 && keys.size() == 2;
      if (!one || !profileRest || d.gems < 1 || d.gems > PanelResult::StarCount || d.coins || !None(d.items) || d.newLetters)
        return "!a collectible without its clear";
      return "clear with a collectible";
    }
    if (!onlyUnpaid) return "!keys changed: " + keys.front();

    // The avatars: bought with their price, or chosen among those owned.
    if (!d.newAvatars.empty()) {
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
    if (walletSame) return noKeys ? "nothing" : "marks";
    if (!noKeys && !(keys.size() == 1 && keys.front() == UIStore::NextADShowTimeKey)) return "!the wallet changed with " + keys.front();

    // The store.
    for (size_t i = 0; i < UIStore::ItemOffers.size(); ++i) {
      const UIStore::ItemOffer& o = UIStore::ItemOffers[i];
      std::array<int, UserInfo::ItemMax> goods{};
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
      if (only(UIStore::VideoGems, 0)) return "store video";
      return "!the store's wait with other changes";
    }
    // Credits and prices of one kind.
    if (videoDay_ > 0) {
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
    for (const Single& s : singles)
      if (only(s.gems, s.coins)) return s.what;
    if (d.gems == 0 && d.coins == 0 && !d.newLetters && OneItem(d.items, 1)) return "item given";
    if (d.gems == 0 && d.coins == 0 && !d.newLetters && OneItem(d.items, -1)) return "item used";
    if (d.gems == 0 && d.coins == 0 && None(d.items) && Bits(d.newLetters) == 1) return "letter given";
    // A clear: its stars' gems, with one reward at most.
    if (d.gems >= 1 && d.gems <= PanelResult::StarCount + 3) {
      const int extra = d.gems > PanelResult::StarCount ? 1 : 0;
      const int rewards = extra + (d.coins == 1 ? 1 : 0) + (OneItem(d.items, 1) ? 1 : 0) + (Bits(d.newLetters) == 1 ? 1 : 0);
      const bool clean = (d.coins == 0 || d.coins == 1) && (None(d.items) || OneItem(d.items, 1)) && Bits(d.newLetters) <= 1;
      if (clean && rewards <= 1) return "clear";
    }
    return "!gems " + std::to_string(d.gems) + ", coins " + std::to_string(d.coins) + " match no operation";
  }

 private:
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

  int videoDay_ = 0;  // the day whose reward a video may pay once more
};

// ---- the record of the uninterrupted run ----

struct Record {
  long writes = 0;
  std::vector<std::pair<long, std::string>> states;  // after the write that committed it
  // The state the file holds after `n` writes: the last one committed by then.
  const std::string* After(long n, const std::string& start) const {
    const std::string* s = &start;
    for (const auto& [w, text] : states)
      if (w <= n) s = &text;
    return s;
  }
};

Record ReadRecord(const std::string& path) {
  Record r;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("write ", 0) == 0) {
      r.writes = std::max(r.writes, std::atol(line.c_str() + 6));
    } else if (line.rfind("state ", 0) == 0) {
      const size_t sp = line.find(' ', 6);
      r.states.emplace_back(std::atol(line.c_str() + 6), sp == std::string::npos ? "" : line.substr(sp + 1));
    }
  }
  return r;
}

// ---- a save on disk ----

struct Disk {
  std::string error;  // empty when it opened and passed its check
  std::string state;
};

Disk ReadDisk(const std::string& path) {
  Disk d;
  if (!fs::exists(path)) return d;  // killed before the file was made: an empty state
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    d.error = std::string("does not open: ") + sqlite3_errmsg(db);
    sqlite3_close(db);
    return d;
  }
  sqlite3_stmt* q = nullptr;
  std::string check;
  if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &q, nullptr) == SQLITE_OK) {
    while (sqlite3_step(q) == SQLITE_ROW) {
      const unsigned char* t = sqlite3_column_text(q, 0);
      check += (check.empty() ? "" : "; ") + std::string(t ? reinterpret_cast<const char*>(t) : "");
    }
  }
  sqlite3_finalize(q);
  if (check != "ok") d.error = "integrity_check: " + (check.empty() ? std::string(sqlite3_errmsg(db)) : check);
  q = nullptr;
  if (d.error.empty()) {
    if (sqlite3_prepare_v2(db, killstate::kSelect, -1, &q, nullptr) == SQLITE_OK)
      d.state = killstate::Rows(q, sqlite3_step);
    else if (sqlite3_prepare_v2(db, "SELECT 1 FROM sqlite_master WHERE name = 'prefs'", -1, &q, nullptr) == SQLITE_OK &&
             sqlite3_step(q) == SQLITE_ROW)
      d.error = std::string("the prefs table does not read: ") + sqlite3_errmsg(db);
    sqlite3_finalize(q);
  }
  sqlite3_close(db);
  if (!d.error.empty()) return d;
  // The game's own store takes it as it is.
  std::string err;
  auto store = eng::SqlitePrefStore::Open(path, &err);
  if (!store) d.error = "the game's store does not open it: " + err;
  store.reset();
  for (const auto& e : fs::directory_iterator(fs::absolute(path).parent_path()))
    if (e.path().filename().string().find(".corrupt-") != std::string::npos) d.error = "the game's store moved it aside";
  return d;
}

// ---- running the game ----

std::vector<std::string> GameArgs(const Options& o, const std::string& prefs) {
  std::vector<std::string> a{o.game, "--headless", "--prefs", prefs, "--assets", o.assets};
  if (!o.script.empty()) a.insert(a.end(), {"--script", o.script});
  else a.insert(a.end(), {"--demo", "--after", std::to_string(o.demo)});
  if (!o.clock.empty()) a.insert(a.end(), {"--clock", o.clock});
  if (!o.seed.empty()) a.insert(a.end(), {"--seed", o.seed});
  return a;
}

// Starts the game in `dir` on a copy of the start save; its pid, or -1.
pid_t Spawn(const Options& o, const fs::path& dir, const std::vector<std::string>& env) {
  fs::remove_all(dir);
  fs::create_directories(dir);
  fs::copy_file(o.start, dir / "p.db");  // the start save, as it was before every run
  const std::string gs = fs::path(o.start).replace_extension(".gameservice.db");
  if (fs::exists(gs)) fs::copy_file(gs, dir / "p.gameservice.db");
  std::vector<std::string> args = GameArgs(o, (dir / "p.db").string());
  std::vector<char*> argv, envp;
  for (auto& s : args) argv.push_back(s.data());
  argv.push_back(nullptr);
  std::vector<std::string> all;
  for (char** e = environ; *e; ++e)
    if (std::string_view(*e).rfind("RINGSIP_KILL_", 0) != 0 && std::string_view(*e).rfind("LD_PRELOAD=", 0) != 0) all.emplace_back(*e);
  all.insert(all.end(), env.begin(), env.end());
  all.push_back("LD_PRELOAD=" + o.hook);
  all.push_back("RINGSIP_KILL_DB=p.db");
  for (auto& s : all) envp.push_back(s.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, (dir / "out.jsonl").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&fa, 2, (dir / "err.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  pid_t pid = -1;
  if (posix_spawn(&pid, o.game.c_str(), &fa, nullptr, argv.data(), envp.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&fa);
  return pid;
}

int Wait(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return status;
}

int Usage(const char* why) {
  std::fprintf(stderr,
               "killtest: %s\nusage: killtest --game PROGRAM --hook LIBRARY --assets DIR --start SAVE --name NAME\n"
               "                (--script FILE | --demo SECONDS) [--clock T] [--seed N] [--writes] [--random N]\n"
               "                [--random-seed N] [--jobs N] [--work DIR] [--verbose]\n",
               why);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
    if (a == "--game") o.game = next();
    else if (a == "--hook") o.hook = next();
    else if (a == "--assets") o.assets = next();
    else if (a == "--start") o.start = next();
    else if (a == "--name") o.name = next();
    else if (a == "--script") o.script = next();
    else if (a == "--demo") o.demo = std::atof(next().c_str());
    else if (a == "--clock") o.clock = next();
    else if (a == "--seed") o.seed = next();
    else if (a == "--writes") o.writes = true;
    else if (a == "--random") o.random = std::atoi(next().c_str());
    else if (a == "--random-seed") o.randomSeed = static_cast<unsigned>(std::atol(next().c_str()));
    else if (a == "--jobs") o.jobs = std::max(1, std::atoi(next().c_str()));
    else if (a == "--work") o.work = next();
    else if (a == "--verbose") o.verbose = true;
    else return Usage(("unknown argument " + std::string(a)).c_str());
  }
  if (o.game.empty() || o.hook.empty() || o.assets.empty() || o.start.empty()) return Usage("--game, --hook, --assets and --start are needed");
  if (o.script.empty() == (o.demo <= 0)) return Usage("one of --script FILE and --demo SECONDS");
  if (!o.writes && o.random <= 0) return Usage("--writes, --random N or both");
  std::string error;
  if (!eng::Settings::Load(o.assets + "/settings.json", &error)) {
    std::fprintf(stderr, "killtest: cannot read the settings: %s\n", error.c_str());
    return 1;
  }
  GPGSIds::Load();
  SmartPlayerPrefs::Init();
  eng::Log::SetStderr(false);  // the profile says what it repairs in the states it reads
  const fs::path work = o.work.empty() ? fs::temp_directory_path() / ("ringsip-kill-" + o.name + "-" + std::to_string(getpid())) : fs::path(o.work);
  fs::create_directories(work);

  // The start and the uninterrupted run, recorded.
  const Disk startDisk = ReadDisk(o.start);
  if (!startDisk.error.empty()) {
    std::fprintf(stderr, "killtest: the start save %s: %s\n", o.start.c_str(), startDisk.error.c_str());
    return 1;
  }
  const fs::path recordDir = work / "record";
  const auto t0 = std::chrono::steady_clock::now();
  const pid_t recordPid = Spawn(o, recordDir, {"RINGSIP_KILL_RECORD=" + (work / "record.txt").string()});
  fs::remove(work / "record.txt");
  if (recordPid < 0 || Wait(recordPid) != 0) {
    std::fprintf(stderr, "killtest: the uninterrupted run failed (see %s)\n", (recordDir / "err.txt").c_str());
    return 1;
  }
  double runSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  const Record record = ReadRecord((work / "record.txt").string());
  if (o.random > 0) {
    // The random moments fall within a run as long as one without the record.
    const auto t1 = std::chrono::steady_clock::now();
    const pid_t plain = Spawn(o, work / "plain", {});
    if (plain < 0 || Wait(plain) != 0) {
      std::fprintf(stderr, "killtest: the uninterrupted run failed (see %s)\n", (work / "plain" / "err.txt").c_str());
      return 1;
    }
    runSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t1).count();
  }

  int bad = 0;
  std::mutex mu;
  auto report = [&](const std::string& what, const std::string& why) {
    ++bad;
    std::printf("BAD %s: %s\n", what.c_str(), why.c_str());
  };

  // Every commit of the uninterrupted run is one whole operation.
  std::map<std::string, int> operations;
  {
    Ledger ledger;
    View prev = ViewOf(ParseState(startDisk.state));
    for (const auto& [w, text] : record.states) {
      View next = ViewOf(ParseState(text));
      const std::string op = ledger.Classify(prev, next);
      if (op.starts_with("!")) report("commit after write " + std::to_string(w), op.substr(1));
      else ++operations[op];
      const std::string hashes = CheckHashes(next.raw);
      if (!hashes.empty()) report("commit after write " + std::to_string(w), "hashes:" + hashes);
      prev = std::move(next);
    }
  }
  std::set<std::string> committed{startDisk.state};
  for (const auto& s : record.states) committed.insert(s.second);
  const View startView = ViewOf(ParseState(startDisk.state));

  // One killed run: what it left must be committed, whole and readable.
  auto checkKilled = [&](const std::string& what, const fs::path& dir, const std::string* expected) {
    const Disk disk = ReadDisk((dir / "p.db").string());
    if (!disk.error.empty()) return report(what, disk.error);
    if (expected && disk.state != *expected) return report(what, "the file is not the state committed last before the kill");
    if (!committed.count(disk.state)) return report(what, "the file is no state the game committed");
    const Table t = ParseState(disk.state);
    const std::string hashes = CheckHashes(t);
    if (!hashes.empty()) return report(what, "hashes:" + hashes);
    const View v = ViewOf(t);
    if (v.user.MaxStage < startView.user.MaxStage) return report(what, "the stage reached went back");
    for (const auto& [k, row] : startView.raw)
      if (!IsCompanion(k) && !IsProfileKey(k) && !Unpaid(k) && !v.Has(k) && k != PanelDaily::TodayKey) return report(what, "mark " + k + " went away");
    for (int i = 1; i < UserInfo::AvatarMax; ++i)
      if (startView.user.AvatarArray[i] && !v.user.AvatarArray[i]) return report(what, "an owned avatar went away");
    if (!o.verbose) fs::remove_all(dir);
  };

  // The kill points, a few at a time.
  struct Point {
    long afterWrite = 0;    // a write kill
    double afterSeconds = 0;  // a kill at a moment
  };
  std::vector<Point> points;
  if (o.writes)
    for (long n = 1; n <= record.writes; ++n) points.push_back({n, 0});
  std::mt19937 rng(o.randomSeed);
  std::uniform_real_distribution<double> moment(0.0, runSeconds);
  for (int i = 0; i < o.random; ++i) points.push_back({0, moment(rng)});

  int extraPoints = 0;  // moments drawn again (guarded by mu, as the list)
  size_t nextPoint = 0;
  std::atomic<int> kills{0};
  auto worker = [&](int id) {
    for (;;) {
      size_t i;
      Point p;
      {
        std::lock_guard lock(mu);
        if (nextPoint >= points.size()) break;
        i = nextPoint++;
        p = points[i];
      }
      const fs::path dir = work / ("run" + std::to_string(id));
      std::vector<std::string> env;
      if (p.afterWrite > 0) env.push_back("RINGSIP_KILL_AFTER_WRITE=" + std::to_string(p.afterWrite));
      const pid_t pid = Spawn(o, dir, env);
      if (pid < 0) {
        std::lock_guard lock(mu);
        report("point " + std::to_string(i), "the game did not start");
        continue;
      }
      if (p.afterWrite == 0) {
        std::this_thread::sleep_for(std::chrono::duration<double>(p.afterSeconds));
        ::kill(pid, SIGKILL);
      }
      const int status = Wait(pid);
      const bool killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
      std::lock_guard lock(mu);
      // A run that ended before its moment came is checked as it ended, and another moment is drawn.
      if (!killed && p.afterWrite == 0 && extraPoints < o.random) {
        ++extraPoints;
        points.push_back({0, moment(rng) * 0.9});
      }
      const std::string what = p.afterWrite > 0 ? "kill after write " + std::to_string(p.afterWrite)
                                                : "kill at " + std::to_string(p.afterSeconds) + " s";
      if (killed) ++kills;
      else if (p.afterWrite > 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        report(what, "the game was not killed there (status " + std::to_string(status) + ")");
        continue;
      }
      const std::string* expected = p.afterWrite > 0 ? record.After(p.afterWrite, startDisk.state) : nullptr;
      checkKilled(what, dir, expected);
    }
  };
  std::vector<std::thread> pool;
  for (int j = 0; j < o.jobs; ++j) pool.emplace_back(worker, j);
  for (auto& t : pool) t.join();
  if (!o.verbose) fs::remove_all(work);

  std::string ops;
  for (const auto& [op, n] : operations) ops += (ops.empty() ? "" : ", ") + op + " " + std::to_string(n);
  std::printf("kill test %s: %zu commits of %ld writes (%s)\n", o.name.c_str(), record.states.size(), record.writes, ops.c_str());
  std::printf("kill test %s: kills %d, points %zu, bad %d\n", o.name.c_str(), kills.load(), points.size(), bad);
  if (o.random > 0 && kills.load() < o.random)
    std::printf("kill test %s: only %d of the %d random moments came before the run ended\n", o.name.c_str(), kills.load(), o.random);
  return bad == 0 ? 0 : 1;
}
