#pragma once
// Interface texts by id. One string table per language ("lang/str" plus the language's suffix),
// one string per line, the line number being the id (eStringIndex). The manager picks the
// language (the saved "lang" choice, else the device's language), loads its table and answers
// lookups; labels that show a fixed text (GlobalTextScript) register to be refilled when the
// language changes.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Object.h"

enum class eNATIONCODE : int {
  KO = 0,
  EN = 1,
  JP = 2,
  CN = 3,
  TW = 4,
  RU = 5,
  SP = 6,
  FR = 7,
  TR = 8,
  DE = 9,
  ID = 10,
  GB = 11,
  AU = 12,
  IE = 13,
  CA = 14,
  NZ = 15,
  MAX = 16,
  eNATIONCODE_ALL = 255,
  eNATIONCODE_NONE = 256,
};

enum class eStringIndex : int {
  Ok = 0,
  Cancel,
  Fail,
  Home,
  Retry,
  Restart,
  Pause,
  Continue,
  Collection,
  Avatar,
  Score,
  HighScore,
  Setting,
  Sound,
  Vibration,
  MsgQuit,
  Store,
  Coin,
  Gem,
  Go,
  ItemStopTime,
  ItemSpeedUp,
  ItemPowerUp,
  ItemBomb,
  ItemSet,
  Buy,
  DailyReward,
  Close,
  Start,
  Use,
  Using,
  View,
  MsgNoCoin,
  MsgNoGem,
  MsgBuyComplete,
  MsgGameRating,
  MsgViewVideoGem,
  MsgViewVideoCoin,
  MsgViewVideoItem,
  MsgViewVideoJackpot,
  AutoUseItems,
  MsgOnlyItem,
  MsgTryAvatar,
  ST_CoinPieces,
  ST_GemPieces,
  ST_Day,
  StoreItems,  // the store's Item tab
  StoreBonus,  // the store's Bonus tab
  JackpotTitle,       // the jackpot panel's heading
  JackpotAllLetters,  // the jackpot panel: all seven letters held
  RatingRate,         // the rating prompt's button that opens the store page
  RatingLater,        // the rating prompt's button that declines
  // The result and fail cards: the stage heading, the new best, what the reward is, time over.
  ResultStage,          // "Stage {0}": the result card's heading, the stage number from 1
  ResultNewBest,        // the result card when the score beats the best
  RewardStarBonus,      // the reward of a star stage (gems)
  RewardJackpotLetter,  // the reward of a jackpot stage
  RewardCollectible,    // a collectible not held before
  FailTimeOver,         // the fail card's heading when the stage's time ran out
  // The store, the avatars and the message pop-up
  RewardBoxCaption,   // the ribbon on the stage's waiting reward box
  GetGems,            // the "not enough gems" pop-up's way to the store
  AvatarLineSpeed,    // the avatar panel's key: the line's growth
  AvatarDrawInSpeed,  // the avatar panel's key: the drawing-in
  // the desktop's ad cards (house promotions) and the local game service's screens
  AdBadge,
  AdRewardedTitle,
  AdCloseIn,
  AdRewardIn,
  AdRewardEarned,
  AdSkip,
  AdGetReward,
  AdWatchToEnd,
  AdGoesOn,
  PromoAlbumTitle,
  PromoAlbumText,
  PromoAlbumBanner,
  PromoAvatarTitle,
  PromoAvatarText,
  PromoAvatarBanner,
  PromoStoreTitle,
  PromoStoreText,
  PromoStoreBanner,
  GsAchievements,
  GsUnlocked,
  GsSecretName,
  GsSecretHow,
  GsLeaderboard,
  GsBestScores,
  GsNoScores,
  GsNoScoresHow,
  GsYou,
  AchFirstCollection,
  AchMasterOfCollecting,
  AchExcellent,
  AchSoSo,
  AchShame,
  AchOkayToFail,
  AchFindMaster,
  AchFindChampions,
  AchLordOfFinders,
  AchTimeTraveler1,
  AchTimeTraveler2,
  AchTimeTraveler3,
  AchFirstJackpot,
  AchTwiceJackpots,
  AchSpeedUp1,
  AchSpeedUp2,
  AchSpeedUp3,
  AchSpeedUp4,
  AchPowerUp1,
  AchPowerUp2,
  AchPowerUp3,
  AchPowerUp4,
  AchStopTime1,
  AchStopTime2,
  AchStopTime3,
  AchStopTime4,
  AchBomb1,
  AchBomb2,
  AchBomb3,
  AchBomb4,
  HowFirstCollection,
  HowAllCollection,
  HowThreeStars,
  HowTwoStars,
  HowOneStar,
  HowFailFive,
  HowClearStages,
  HowClearTimed,
  HowFirstJackpot,
  HowTwiceJackpot,
  HowSpeedUps,
  HowPowerUps,
  HowStopTimes,
  HowBombs,
  // Replays of a stage's best run
  ReplayBadge,     // the mark over the field while a replay plays
  ReplayWatch,     // the result's and the title's button that plays the best run back
  ReplayEndHint,   // under the mark: how to end the replay
  // Saves where the storage refuses them (a browser's private window, a full storage)
  SaveUnavailable,  // said once when this run's progress cannot be saved
  Max,  // the number of strings
};

// The name of a language code ("KO", "EN", ... "eNATIONCODE_NONE"); "?" for other values.
std::string_view NationCodeName(eNATIONCODE code);
// The code of a language name with a string table of its own ("KO", "en", ... "ID", any case);
// nothing for other names.
std::optional<eNATIONCODE> NationCodeFromName(std::string_view name);
// The table suffix of a code ("_ko"); empty for the codes that use the base table.
std::string_view NationCodeSuffix(eNATIONCODE code);
// Puts `number` in place of the first "{0}" of `text` ("Stage {0}" -> "Stage 12"); false, with the
// text as it was, when there is none.
bool ReplaceNumber(std::string& text, int64_t number);

class LangManager : public eng::Component {
 public:
  static inline LangManager* Manager = nullptr;
  static constexpr std::string_view TableName = "lang/str";
  static constexpr std::string_view FallbackTableName = "lang/str_en";
  static constexpr std::string_view PrefKey = "lang";  // plain preference, an eNATIONCODE value
  // A language for this run only (the command line's --lang): Startup takes it instead of the
  // saved choice and the device's language and saves nothing, so the player's choice stays.
  static inline std::optional<eNATIONCODE> RunNationCode;

  // A label (or anything) to refresh when the language changes: a target component and one of
  // its argument-free operations. `alive` turns false when the target's object goes away.
  struct LangChangeEvent {
    eng::Component* target = nullptr;
    std::string methodName;
    std::function<void()> fn;
    std::shared_ptr<const bool> alive;
  };

  ~LangManager() override;

  bool bStartup = false;
  std::vector<std::string> stringList;  // element i is string id i
  std::vector<LangChangeEvent> LangChangeList;
  eNATIONCODE NationCode = eNATIONCODE::EN;

  // Finds the manager in the loaded scene or creates an object "LangManager" for it; then
  // Startup() (also when it existed already).
  static void Init();
  // First call: persistent object, language decided, table loaded. Later calls only forget the
  // registered labels (the scene that held them is gone).
  void Startup();

  // The string of that id in the current language; empty for an unknown id or without a manager.
  // The view stays valid until the table is loaded again (a language change).
  static std::string_view GetString(int index);
  static std::string_view GetString(eStringIndex eindex) { return GetString(static_cast<int>(eindex)); }
  std::string_view GetLangString(int index) const;

  static eNATIONCODE GetGameNationCode();
  // The device's language: Korean, Japanese, Chinese, Spanish and French have codes of their
  // own; every other language is EN.
  static eNATIONCODE GetSystemNationCode();

  // Switches the language (saved under "lang"), reloads the table and refreshes the registered
  // labels; the current code changes nothing.
  void ChangeNationCode(eNATIONCODE newcode);

  // Registers target->method to run on a language change.
  template <class T>
  void AddLangChangeEvent(T* target, void (T::*method)(), std::string_view methodName) {
    if (!target || !method) return;
    AddLangChangeEvent(target, std::string(methodName), [target, method] { (target->*method)(); });
  }
  void AddLangChangeEvent(eng::Component* target, std::string methodName, std::function<void()> fn);
  // Runs every registered callback whose target still exists, in registration order.
  void RunLangChangeEvent();

  // Forgets the manager (its object stays where it is).
  static void ResetForTests() { Manager = nullptr; }

  // A string table's text as its lines, appended to `lines`: one string per line (LF, CR or CR LF),
  // a byte-order mark at the start dropped, the first empty line ending the table.
  static void ReadTable(std::string_view text, std::vector<std::string>& lines);

  // The resource name of `defaultname` in the current language.
  std::string GetNation(std::string_view defaultname) const;
  void loadString();

 private:
  void ParseTable(std::string_view text);
};

// Puts LangManager::Init into the global start-up's localisation slot.
void RegisterLangManagerStartup();
