#pragma once
// The player's saved profile: stage reached, currencies, best score, jackpot letters, items and
// avatars. One instance for the run, reached through `UserInfo::Manager`.
//
// Every saved field except "AvatarChangeCount" goes through SmartPlayerPrefs (type "i"); a value
// that is missing or fails its check loads as 0.
//
// The wallet: every change of gems, coins, items and jackpot letters goes through the operations
// below. They never leave a count negative, saturate instead of wrapping at the largest int, and
// say whether they write the profile at once (SaveMode::Now) or leave it to the next Save()
// (SaveMode::WithNextSave, for a caller that saves right after or whose change rides on the
// next save of the flow). The fields stay public for reading.
#include <array>
#include <functional>
#include <memory>

// Whether a wallet operation writes the profile at once or leaves that to the next Save().
enum class SaveMode { Now, WithNextSave };

// The currency of a price: coins (`CashCount`) or gems (`GemCount`).
enum class eMoneyType { Cash = 0, Gem = 1 };

// How a gem ticket was paid.
enum class eTicketPaid {
  Gems,          // the price was taken from the gems
  Interstitial,  // too few gems: an interstitial was shown and paid gems for itself
  Free,          // too few gems and the interstitial was refused: nothing changed
};

class UserInfo {
 public:
  static inline UserInfo* Manager = nullptr;

  static constexpr int ItemMax = 4;
  static constexpr int AvatarMax = 12;

  int MineObjectID = 0;  // avatar in use (eAvatar)
  int MaxStage = 0;      // highest stage index ever reached
  int NowStage = 0;      // current stage index, 0-based
  int GemCount = 0;
  int CashCount = 0;
  int HighScore = 0;
  int MyScore = 0;      // score of the current run of cleared stages; not saved
  int JackpotFlag = 0;  // bit k: jackpot letter k held (J A C K P O T)
  std::array<int, ItemMax> ItemArray{};  // count per eItem
  std::array<int, AvatarMax> AvatarArray{1};  // 1 = owned; the basic avatar (0) always is
  int AvatarChangeCount = 0;

  // Creates and loads the profile once per run.
  static void Init();
  // Loads every field from the store.
  void Startup();
  // Writes every saved field except "AvatarChangeCount" as one batch, then flushes.
  void Save();

  // ---- wallet ----

  // The player's coins or gems.
  int Money(eMoneyType money) const { return money == eMoneyType::Gem ? GemCount : CashCount; }
  bool CanAfford(eMoneyType money, int price) const { return price >= 0 && Money(money) >= price; }

  // Adds `n` (either sign): the total saturates at the largest int and is never below 0.
  void Credit(eMoneyType money, int n, SaveMode mode);
  void CreditGems(int n, SaveMode mode) { Credit(eMoneyType::Gem, n, mode); }
  void CreditCoins(int n, SaveMode mode) { Credit(eMoneyType::Cash, n, mode); }
  // Takes `price` when the player holds at least that much and returns true; otherwise (or for a
  // negative price) returns false and changes nothing.
  bool Spend(eMoneyType money, int price, SaveMode mode);
  bool SpendGems(int price, SaveMode mode) { return Spend(eMoneyType::Gem, price, mode); }
  bool SpendCoins(int price, SaveMode mode) { return Spend(eMoneyType::Cash, price, mode); }

  // Adds `n` (either sign) of item kind `index` (eItem), saturating, never below 0. An unknown
  // kind logs a warning and changes nothing.
  void CreditItem(int index, int n, SaveMode mode);
  // Takes one item of kind `index` when one is held and returns true; otherwise false.
  bool SpendItem(int index, SaveMode mode);

  // Sets jackpot letter `letter` (0 = J .. 6 = T); an unknown letter logs a warning.
  void GiveJackpotLetter(int letter, SaveMode mode);
  // Drops all seven letters (the jackpot has been paid).
  void ClearJackpotLetters(SaveMode mode);
  // Sets the gems to `count` (not below 0): the starting gems of a new profile, and each step of a
  // count-up that pays out at its end.
  void SetGems(int count, SaveMode mode);

  // A purchase: when the player can afford `price`, takes it, runs `grant` (which changes the
  // profile through the operations above with SaveMode::WithNextSave) and saves price and goods
  // together; true. Otherwise false and nothing changes.
  bool Buy(eMoneyType money, int price, const std::function<void()>& grant);
  // `count` of item kind `index` for `price`, saved at once.
  bool BuyItem(eMoneyType money, int price, int index, int count);
  // Avatar `id` (1 .. AvatarMax - 1, not yet owned) for `price`: owned and chosen, saved at once.
  bool BuyAvatar(int id, eMoneyType money, int price);

  // The gem ticket of starting, retrying, continuing or moving on: `cost` gems when the player
  // has them; otherwise an interstitial is asked for (forced or not), and when it is accepted the
  // player is given `interstitialGems` for watching it; when it is refused, the ticket is free.
  eTicketPaid PayGemTicket(int cost, int interstitialGems, bool bForceInterstitial, SaveMode mode);

  // The first operations of the profile, kept for their callers: each saves at once.
  void AddItem(int index, int add) { CreditItem(index, add, SaveMode::Now); }
  void AddCoin(int add) { CreditCoins(add, SaveMode::Now); }
  void AddGem(int add) { CreditGems(add, SaveMode::Now); }
  void AvataChange();
  void NextStage();
  // Once the stages are loaded: a current stage beyond the last one (a save from a build with
  // more stages, or a hand-made value) becomes the last, with one log line; the last stage
  // repeats as it does after NextStage. MaxStage keeps what was reached. Nothing happens while
  // no stage is loaded.
  void FitNowStage(int stageCount);
  // True once: the first time the player holds 30 gems without ever having changed the avatar.
  bool IsAvatarMsg();
  // bRandom false: the lowest letter not yet held (0 when all are). true: a random letter, drawn
  // a second time when the first is already held.
  int GetJackpotLetter(bool bRandom);

  // Drops the profile so the next Init loads a fresh one.
  static void ResetForTests();

 private:
  void SaveIf(SaveMode mode);

  static inline std::unique_ptr<UserInfo> s_instance;
};
