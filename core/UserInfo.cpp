/*
 * Keeps the player's progress, money, items, avatars and jackpot letters in one object that Init
 * creates and loads. Startup brings loaded numbers back into range; after that the methods change
 * fields in memory, and SaveMode decides whether the whole profile is written at once or left for
 * a later Save. Purchases pass through Buy, which takes the price, grants the goods and saves
 * once. The avatar-change count stands apart as a plain preference, written by the methods that
 * change it.
 */
#include "core/UserInfo.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>

#include "core/GameReports.h"
#include "core/HelpUtil.h"
#include "core/ProgramDefine.h"
#include "core/SmartPlayerPrefs.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Random.h"

namespace {

constexpr int kJackpotLetters = 7;
constexpr int kAvatarMsgGems = 30;
constexpr const char* kAvatarChangeKey = "AvatarChangeCount";

// "itm{0}" / "avat{0}" without a heap string per key.
struct IndexedKey {
  char text[16] = {};
  IndexedKey() = default;
  IndexedKey(const char* prefix, int i) { std::snprintf(text, sizeof text, "%s%d", prefix, i); }
};

constexpr int kIntMax = std::numeric_limits<int>::max();
constexpr int kAllJackpotLetters = (1 << kJackpotLetters) - 1;

void Repaired(const char* key, int loaded, int repaired) { HelpUtil::LogRepaired("Profile", key, loaded, repaired); }

// What a value outside its range loads as: the nearest bound, or 0.
enum class Outside { Nearest, Zero };

// A hashed value of the profile held in [lo, hi] (0 when missing or failing its check); a value
// outside is repaired with one log line.
int LoadInRange(const char* key, int lo, int hi, Outside outside = Outside::Nearest) {
  const int v = SmartPlayerPrefs::GetInt(key, 0);
  if (v >= lo && v <= hi) return v;
  // With bounds 0 and 127, a loaded 200 becomes 127 under Nearest and 0 under Zero. Zero suits ids
  // and flags, where the nearest bound would name something unrelated.
  const int fixed = outside == Outside::Zero ? 0 : std::clamp(v, lo, hi);
  Repaired(key, v, fixed);
  return fixed;
}

// count + n, held between 0 and the largest int instead of wrapping.
int AddCount(int count, int n) { return std::max(0, HelpUtil::AddSaturated(count, n)); }

}  // namespace

void UserInfo::Init() {
  if (Manager) return;
  s_instance = std::make_unique<UserInfo>();
  Manager = s_instance.get();
  Manager->Startup();
}

void UserInfo::ResetForTests() {
  Manager = nullptr;
  s_instance.reset();
}

void UserInfo::Startup() {
  MineObjectID = LoadInRange("MineObjectID", 0, AvatarMax - 1, Outside::Zero);
  MaxStage = LoadInRange("MaxStage", 0, kIntMax);
  NowStage = LoadInRange("NowStage", 0, kIntMax);
  if (MaxStage < NowStage) MaxStage = NowStage;

  GemCount = LoadInRange("GemCount", 0, kIntMax);
  CashCount = LoadInRange("CashCount", 0, kIntMax);
  HighScore = LoadInRange("HighScore", 0, kIntMax);
  // Bits beyond the seven letters mean the value is not one the game wrote: no letters.
  JackpotFlag = LoadInRange("Jackpot", 0, kAllJackpotLetters, Outside::Zero);

  for (int i = 0; i < ItemMax; ++i) ItemArray[i] = LoadInRange(IndexedKey("itm", i).text, 0, kIntMax);
  AvatarArray[0] = 1;
  for (int i = 1; i < AvatarMax; ++i) AvatarArray[i] = LoadInRange(IndexedKey("avat", i).text, 0, 1);
  // Must come after the avatars are loaded: an id in range may still name one the player does not
  // own. Avatar 0, set as owned above, is the fallback.
  if (AvatarArray[static_cast<size_t>(MineObjectID)] != 1) {
    Repaired("MineObjectID", MineObjectID, 0);
    MineObjectID = 0;
  }

  AvatarChangeCount = eng::Prefs::GetInt(kAvatarChangeKey, 0);
  if (AvatarChangeCount < 0) {
    Repaired(kAvatarChangeKey, AvatarChangeCount, 0);
    AvatarChangeCount = 0;
  }

  eng::Log::Info("LoadStage : " + std::to_string(NowStage));
}

void UserInfo::Save() {
  // One transaction, its digests made before it opens.
  static const std::array<IndexedKey, ItemMax> kItemKeys = [] {
    std::array<IndexedKey, ItemMax> k{};
    for (int i = 0; i < ItemMax; ++i) k[static_cast<size_t>(i)] = IndexedKey("itm", i);
    return k;
  }();
  static const std::array<IndexedKey, AvatarMax> kAvatarKeys = [] {
    std::array<IndexedKey, AvatarMax> k{};
    for (int i = 1; i < AvatarMax; ++i) k[static_cast<size_t>(i)] = IndexedKey("avat", i);
    return k;
  }();
  // The keys are views into the static arrays above, which must outlive the SetInts call. Avatar 0
  // has no row; another fixed row needs the 7 changed both here and in `n`.
  std::array<SmartPlayerPrefs::IntEntry, 7 + ItemMax + AvatarMax - 1> rows{{
      {"MineObjectID", MineObjectID},
      {"MaxStage", MaxStage},
      {"NowStage", NowStage},
      {"GemCount", GemCount},
      {"CashCount", CashCount},
      {"HighScore", HighScore},
      {"Jackpot", JackpotFlag},
  }};
  size_t n = 7;
  for (int i = 0; i < ItemMax; ++i) rows[n++] = {kItemKeys[static_cast<size_t>(i)].text, ItemArray[static_cast<size_t>(i)]};
  for (int i = 1; i < AvatarMax; ++i)
    rows[n++] = {kAvatarKeys[static_cast<size_t>(i)].text, AvatarArray[static_cast<size_t>(i)]};
  SmartPlayerPrefs::SetInts(rows.data(), n);
  eng::Prefs::Save();
}

void UserInfo::Credit(eMoneyType money, int n, SaveMode mode) {
  // Anything but Gem counts as cash. `n` may be negative, as Spend passes it; the sum stops at 0
  // and at the largest int.
  int& count = money == eMoneyType::Gem ? GemCount : CashCount;
  count = AddCount(count, n);
  SaveIf(mode);
}

bool UserInfo::Spend(eMoneyType money, int price, SaveMode mode) {
  // Tested before paying because Credit stops at 0: a price of 50 against 30 held would otherwise
  // go through for 30.
  if (!CanAfford(money, price)) return false;
  Credit(money, -price, mode);
  return true;
}

void UserInfo::CreditItem(int index, int n, SaveMode mode) {
  if (index < 0 || index >= ItemMax) {
    eng::Log::Warning("AddItem: no item " + std::to_string(index));
    return;
  }
  ItemArray[static_cast<size_t>(index)] = AddCount(ItemArray[static_cast<size_t>(index)], n);
  SaveIf(mode);
}

bool UserInfo::SpendItem(int index, SaveMode mode) {
  if (index < 0 || index >= ItemMax || ItemArray[static_cast<size_t>(index)] <= 0) return false;
  CreditItem(index, -1, mode);
  return true;
}

void UserInfo::GiveJackpotLetter(int letter, SaveMode mode) {
  if (letter < 0 || letter >= kJackpotLetters) {
    eng::Log::Warning("Jackpot letter " + std::to_string(letter) + " out of range");
    return;
  }
  JackpotFlag |= 1 << letter;
  SaveIf(mode);
}

void UserInfo::ClearJackpotLetters(SaveMode mode) {
  JackpotFlag = 0;
  SaveIf(mode);
}

bool UserInfo::Buy(eMoneyType money, int price, const std::function<void()>& grant) {
  // The payment is not saved yet; the Save after `grant` writes price and goods together, so the
  // store does not get one without the other.
  if (!Spend(money, price, SaveMode::WithNextSave)) return false;
  if (grant) grant();
  Save();
  return true;
}

bool UserInfo::BuyItem(eMoneyType money, int price, int index, int count) {
  // Checked before any money moves, since CreditItem would only log a bad index after the price
  // was taken.
  if (index < 0 || index >= ItemMax) {
    eng::Log::Warning("BuyItem: no item " + std::to_string(index));
    return false;
  }
  return Buy(money, price, [&] { CreditItem(index, count, SaveMode::WithNextSave); });
}

bool UserInfo::BuyAvatar(int id, eMoneyType money, int price) {
  if (id <= 0 || id >= AvatarMax || AvatarArray[static_cast<size_t>(id)] == 1) return false;
  return Buy(money, price, [&] {
    AvatarArray[static_cast<size_t>(id)] = 1;
    MineObjectID = id;
  });
}

eTicketPaid UserInfo::PayGemTicket(int cost, int interstitialGems, bool bForceInterstitial, SaveMode mode) {
  // Gems are tried first, and the ad only when they fall short. With no ad shown the ticket is
  // free; a shown ad credits interstitialGems and takes no cost.
  if (SpendGems(cost, mode)) return eTicketPaid::Gems;
  if (!GameReports().ShowInterstitial(bForceInterstitial)) return eTicketPaid::Free;
  CreditGems(interstitialGems, mode);
  return eTicketPaid::Interstitial;
}

void UserInfo::SaveIf(SaveMode mode) {
  if (mode == SaveMode::Now) Save();
}

void UserInfo::SetGems(int count, SaveMode mode) {
  GemCount = std::max(0, count);
  SaveIf(mode);
}

void UserInfo::AvataChange() {
  AvatarChangeCount = HelpUtil::AddSaturated(AvatarChangeCount, 1);
  eng::Prefs::SetInt(kAvatarChangeKey, AvatarChangeCount);
  eng::Prefs::Save();
}

void UserInfo::FitNowStage(int stageCount) {
  // With 10 stages a NowStage of 12 becomes 9, the last index. The change stays in memory until
  // the next Save.
  if (stageCount <= 0 || NowStage < stageCount) return;
  Repaired("NowStage", NowStage, stageCount - 1);
  NowStage = stageCount - 1;
}

void UserInfo::NextStage() {
  // ProgramDefine::MaxStage is the number of loaded stages, the member MaxStage the highest one
  // reached. With 10 loaded, stage 9 steps to 10 and falls back to 9, so the last stage repeats.
  if (NowStage < kIntMax) ++NowStage;
  if (NowStage >= ProgramDefine::MaxStage) NowStage = ProgramDefine::MaxStage - 1;
  // With no stages loaded there is no last stage to repeat; stay on the first.
  if (NowStage < 0) NowStage = 0;
  MaxStage = std::max(MaxStage, NowStage);
  HighScore = std::max(HighScore, MyScore);
  Save();
}

bool UserInfo::IsAvatarMsg() {
  // Asking has a side effect: a true answer sets and saves the count, so later calls give false,
  // as they do after an avatar change.
  if (AvatarChangeCount > 0 || GemCount < kAvatarMsgGems) return false;
  AvatarChangeCount = 1;
  eng::Prefs::SetInt(kAvatarChangeKey, AvatarChangeCount);
  eng::Prefs::Save();
  return true;
}

int UserInfo::GetJackpotLetter(bool bRandom) {
  if (!bRandom) {
    // Lowest letter not held: a flag of 5 has bits 0 and 2, so 1 is returned. With all seven held
    // the answer is 0.
    for (int i = 0; i < kJackpotLetters; ++i)
      if ((JackpotFlag & (1 << i)) == 0) return i;
    return 0;
  }
  const int first = eng::Random::Range(0, kJackpotLetters);
  if ((JackpotFlag & (1 << first)) == 0) return first;
  // The second draw is returned without a look at the flag, so the random way can give a letter
  // already held.
  return eng::Random::Range(0, kJackpotLetters);
}
