// Puts arbitrary values into every saved field of the profile, each with valid companions (so
// they load as they stand), then runs arbitrary wallet operations with arbitrary amounts. The
// profile loads only values in their ranges; after every operation gems, coins and items are
// what the operation promises (saturating at the largest int, never below 0), letters stay
// letters, and what was saved loads back the same.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>

#include "core/ProgramDefine.h"
#include "core/SmartPlayerPrefs.h"
#include "core/UserInfo.h"
#include "engine/Prefs.h"
#include "fuzz/FuzzSupport.h"

namespace {

// Held in 64 bits so that the expected sums below are formed without int overflow.
constexpr int64_t kIntMax = std::numeric_limits<int>::max();
constexpr int kStages = 120;  // stages loaded, for moving on

// The saturating sum the checks expect: the caller adds in 64 bits and this brings the result back
// into an int. 2147483647 + 5 gives 2147483647, and 3 - 10 gives 0.
int Clamped(int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, 0, kIntMax)); }

// These invariants must hold after loading and after each operation. Avatar 0 counts as owned
// whatever was stored, and the seven letters are bits 0 to 6 of JackpotFlag, so its largest value
// is 127.
void CheckRanges(const UserInfo& u) {
  FUZZ_CHECK(u.MineObjectID >= 0 && u.MineObjectID < UserInfo::AvatarMax);
  FUZZ_CHECK(u.MaxStage >= 0 && u.NowStage >= 0 && u.HighScore >= 0 && u.AvatarChangeCount >= 0);
  FUZZ_CHECK(u.GemCount >= 0 && u.CashCount >= 0);
  FUZZ_CHECK(u.JackpotFlag >= 0 && u.JackpotFlag < (1 << 7));
  for (int n : u.ItemArray) FUZZ_CHECK(n >= 0);
  FUZZ_CHECK(u.AvatarArray[0] == 1);
  for (int owned : u.AvatarArray) FUZZ_CHECK(owned == 0 || owned == 1);
}

// MyScore and AvatarChangeCount are not compared, so a reload may change them without failing the
// check.
bool SameSaved(const UserInfo& a, const UserInfo& b) {
  return a.MineObjectID == b.MineObjectID && a.MaxStage == b.MaxStage && a.NowStage == b.NowStage &&
         a.GemCount == b.GemCount && a.CashCount == b.CashCount && a.HighScore == b.HighScore &&
         a.JackpotFlag == b.JackpotFlag && a.ItemArray == b.ItemArray && a.AvatarArray == b.AvatarArray;
}

// Sets the profile up anew from the store in use. The caller must go on with the returned
// reference and drop any it took earlier, as the loop below does with u.
UserInfo& Reload() {
  UserInfo::ResetForTests();
  UserInfo::Init();
  return *UserInfo::Manager;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  eng::Log::SetStderr(false);  // repairs and refused operations log a line each
  fuzz::LoadGameSettings();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Bytes in(data, size);
  // A new store per input keeps the saves of one run out of the next. It has to be in use before
  // the preferences and the profile are set up over it.
  eng::Prefs::Use(std::make_shared<eng::MemoryPrefStore>());
  SmartPlayerPrefs::ResetForTests();
  SmartPlayerPrefs::Init();
  FUZZ_CHECK(SmartPlayerPrefs::Ready());
  ProgramDefine::ResetForTests();
  ProgramDefine::MaxStage = kStages;

  // Every saved field with a value of the input's choosing, hashed as the game hashes it.
  const std::string keys[] = {"MineObjectID", "MaxStage", "NowStage", "GemCount", "CashCount", "HighScore",
                              "Jackpot",      "itm0",     "itm1",     "itm2",     "itm3",      "avat1",
                              "avat5",        "avat11"};
  // One bit per key: the 14 keys take bits 0 to 13 and AvatarChangeCount takes bit 15. A key whose
  // bit is clear is not written, so loading with absent fields is tried as well.
  const uint16_t present = in.Take<uint16_t>();
  for (size_t i = 0; i < std::size(keys); ++i)
    if (present & (1u << i)) SmartPlayerPrefs::SetInt(keys[i], in.Int());
  if (present & 0x8000) eng::Prefs::SetInt("AvatarChangeCount", in.Int());

  UserInfo* u = &Reload();
  CheckRanges(*u);

  while (!in.empty()) {
    // The remainder of op picks the operation and its high bits pick the flags, so the two are
    // tied: 0xC0 is 192, and 192 % 12 is 0, which is a Credit of gems with SaveMode::Now.
    const uint8_t op = in.Byte();
    const SaveMode mode = (op & 0x80) ? SaveMode::Now : SaveMode::WithNextSave;
    const eMoneyType money = (op & 0x40) ? eMoneyType::Gem : eMoneyType::Cash;
    const int a = in.Int();
    const int b = in.Int();
    const int64_t gems = u->GemCount, coins = u->CashCount, held = u->Money(money);
    const auto items = u->ItemArray;
    const auto avatars = u->AvatarArray;
    // Taken as unsigned so that a negative a still gives a legal index into the arrays. Cases 2
    // and 3 pass the raw a to the profile and trust item only when a is itself in range.
    const size_t item = static_cast<size_t>(static_cast<unsigned>(a) % UserInfo::ItemMax);
    // Tells whether the store should now match memory. A refused operation is not expected to
    // write, so changes made earlier with WithNextSave may still be waiting, and the comparison
    // after a reload would fail.
    bool saved = mode == SaveMode::Now;
    switch (op % 12) {
      case 0:
        u->Credit(money, a, mode);
        FUZZ_CHECK(u->Money(money) == Clamped(held + a));
        break;
      case 1: {
        const bool paid = u->Spend(money, a, mode);
        FUZZ_CHECK(paid == (a >= 0 && held >= a));
        FUZZ_CHECK(u->Money(money) == (paid ? held - a : held));
        saved &= paid;
        break;
      }
      case 2:
        u->CreditItem(a, b, mode);
        if (a >= 0 && a < UserInfo::ItemMax) {
          FUZZ_CHECK(u->ItemArray[item] == Clamped(int64_t{items[item]} + b));
        } else {
          FUZZ_CHECK(u->ItemArray == items);
          saved = false;
        }
        break;
      case 3: {
        const bool used = u->SpendItem(a, mode);
        const bool had = a >= 0 && a < UserInfo::ItemMax && items[item] > 0;
        FUZZ_CHECK(used == had);
        if (had) {
          FUZZ_CHECK(u->ItemArray[item] == items[item] - 1);
        } else {
          FUZZ_CHECK(u->ItemArray == items);
          saved = false;
        }
        break;
      }
      case 4: {
        const int before = u->JackpotFlag;
        u->GiveJackpotLetter(a, mode);
        if (a >= 0 && a < 7) {
          FUZZ_CHECK(u->JackpotFlag == (before | (1 << a)));
        } else {
          FUZZ_CHECK(u->JackpotFlag == before);
          saved = false;
        }
        break;
      }
      case 5:
        u->ClearJackpotLetters(mode);
        FUZZ_CHECK(u->JackpotFlag == 0);
        break;
      case 6:
        u->SetGems(a, mode);
        FUZZ_CHECK(u->GemCount == std::max(0, a));
        break;
      case 7: {
        const bool bought = u->BuyItem(money, a, static_cast<int>(item), b);
        FUZZ_CHECK(bought == (a >= 0 && held >= a));
        FUZZ_CHECK(u->Money(money) == (bought ? held - a : held));
        if (bought) FUZZ_CHECK(u->ItemArray[item] == Clamped(int64_t{items[item]} + b));
        else FUZZ_CHECK(u->ItemArray == items);
        saved = bought;
        break;
      }
      case 8: {
        // The range runs one past the last avatar, so an id out of range is tried too, as are
        // avatar 0 and avatars already owned; open is false for these.
        const int id = static_cast<int>(static_cast<unsigned>(b) % (UserInfo::AvatarMax + 1));
        const bool open = id > 0 && id < UserInfo::AvatarMax && avatars[static_cast<size_t>(id)] == 0;
        const bool bought = u->BuyAvatar(id, money, a);
        FUZZ_CHECK(bought == (open && a >= 0 && held >= a));
        FUZZ_CHECK(u->Money(money) == (bought ? held - a : held));
        if (bought) FUZZ_CHECK(u->AvatarArray[static_cast<size_t>(id)] == 1 && u->MineObjectID == id);
        else FUZZ_CHECK(u->AvatarArray == avatars);
        saved = bought;
        break;
      }
      case 9: {
        // No interstitial can be shown here: a ticket the gems cannot pay is free.
        const eTicketPaid paid = u->PayGemTicket(a, b, (op & 0x20) != 0, mode);
        const bool byGems = a >= 0 && gems >= a;
        FUZZ_CHECK(paid == (byGems ? eTicketPaid::Gems : eTicketPaid::Free));
        FUZZ_CHECK(u->GemCount == (byGems ? gems - a : gems));
        saved &= byGems;
        break;
      }
      case 10: {
        const int now = u->NowStage, max = u->MaxStage;
        u->MyScore = std::max(0, a);
        u->NextStage();
        FUZZ_CHECK(u->NowStage >= 0 && u->NowStage < kStages);
        // Stage numbers stop at 119: from 119 the next is 119 again, and a loaded NowStage of 5000
        // also comes down to 119.
        FUZZ_CHECK(u->NowStage == std::min<int64_t>(int64_t{now} + 1, kStages - 1));
        FUZZ_CHECK(u->MaxStage == std::max(max, u->NowStage));
        FUZZ_CHECK(u->HighScore >= u->MyScore);
        saved = true;
        break;
      }
      default: {
        const int count = u->AvatarChangeCount;
        u->AvataChange();
        FUZZ_CHECK(u->AvatarChangeCount == Clamped(int64_t{count} + 1));
        saved = false;
        break;
      }
    }
    // An operation leaves alone the currency it is not about, and most leave both alone.
    const int kind = op % 12;
    const bool paysWith = kind == 0 || kind == 1 || kind == 7 || kind == 8;
    const bool touchesGems = kind == 6 || kind == 9 || (paysWith && money == eMoneyType::Gem);
    const bool touchesCoins = paysWith && money == eMoneyType::Cash;
    if (!touchesGems) FUZZ_CHECK(u->GemCount == gems);
    if (!touchesCoins) FUZZ_CHECK(u->CashCount == coins);
    CheckRanges(*u);

    if (saved) {
      // A change written at once is what the next start reads.
      const UserInfo now = *u;
      // The state to compare was copied first, because u points to a different load of the profile
      // from here on.
      u = &Reload();
      FUZZ_CHECK(SameSaved(*u, now));
      u->MyScore = now.MyScore;
    }
  }
  // Writes out whatever WithNextSave operations left waiting, so the last reload can be compared
  // whichever operation came last.
  u->Save();
  const UserInfo last = *u;
  FUZZ_CHECK(SameSaved(Reload(), last));
  UserInfo::ResetForTests();
  return 0;
}
