#pragma once
// The player's saved profile: stage reached, currencies, best score, jackpot letters, items and
// avatars. One instance for the run, reached through `UserInfo::Manager`.
//
// Every saved field except "AvatarChangeCount" goes through SmartPlayerPrefs (type "i"); a value
// that is missing or fails its check loads as 0. The operations below keep counts from going
// negative and save at once; code that changes fields directly calls Save() itself.
#include <array>
#include <memory>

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

  void AddItem(int index, int add);
  void AddCoin(int add);
  void AddGem(int add);
  void AvataChange();
  void NextStage();
  // True once: the first time the player holds 30 gems without ever having changed the avatar.
  bool IsAvatarMsg();
  // bRandom false: the lowest letter not yet held (0 when all are). true: a random letter, drawn
  // a second time when the first is already held.
  int GetJackpotLetter(bool bRandom);

  // Drops the profile so the next Init loads a fresh one.
  static void ResetForTests();

 private:
  static inline std::unique_ptr<UserInfo> s_instance;
};
