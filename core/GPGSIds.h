#pragma once
// The game-service identifiers of the achievements and the leaderboard. The names are fixed; the
// values are the identifiers the game service issued for this game, read from the settings
// ("gameservice.ids.<name>") by Load. A name without a setting stands for itself, so every
// identifier is unique and never empty.
//
// Each entry also says how the game reports it (one-shot, a number of steps, or the leaderboard)
// and what completing it gives the player.
#include <span>
#include <string>
#include <string_view>

struct GPGSIds {
  enum class eKind { OneShot, Steps, Leaderboard };
  enum class eReward { None, Gem1, RandomItem1, EachItem1, EachItem2 };
  struct Entry {
    const char* name;
    const std::string* id;
    eKind kind;
    int steps;  // for eKind::Steps
    eReward reward;
  };

  static const std::string& achievement_first_collection;
  static const std::string& achievement_master_of_collecting;
  static const std::string& achievement_excellent_award;
  static const std::string& achievement_so_so_award;
  static const std::string& achievement_its_a_shame_award;
  static const std::string& achievement_its_okay_if_you_fail;
  static const std::string& achievement_find_master;
  static const std::string& achievement_find_champions;
  static const std::string& achievement_lord_of_the_finder;
  static const std::string& achievement_im_time_traveler;
  static const std::string& achievement_im_time_traveler_2;
  static const std::string& achievement_im_time_traveler_3;
  static const std::string& achievement_the_first_jackpot;
  static const std::string& achievement_twice_jackpots;
  static const std::string& achievement_users_of_speedup_items;
  static const std::string& achievement_master_using_speedup_items;
  static const std::string& achievement_a_lord_of_using_speedup_items;
  static const std::string& achievement_an_eternal_companion_of_speedup_items;
  static const std::string& achievement_users_of_powerup_items;
  static const std::string& achievement_a_master_of_using_powerup_items;
  static const std::string& achievement_a_lord_of_using_powerup_items;
  static const std::string& achievement_an_eternal_companion_of_powerup_items;
  static const std::string& achievement_users_of_stoptime_items;
  static const std::string& achievement_a_master_of_using_stoptime_items;
  static const std::string& achievement_a_lord_of_using_stoptime_items;
  static const std::string& achievement_an_eternal_companion_of_stoptime_items;
  static const std::string& achievement_users_of_bomb_items;
  static const std::string& achievement_a_master_of_using_bomb__items;
  static const std::string& achievement_a_lord_of_using_bomb__items;
  static const std::string& achievement_an_eternal_companion_of_bomb_items;
  static const std::string& achievement_its_a_closed_achievement_1;
  static const std::string& achievement_its_a_closed_achievement_2;
  static const std::string& achievement_its_a_closed_achievement_3;
  static const std::string& achievement_its_a_closed_achievement_4;
  static const std::string& achievement_its_a_closed_achievement_5;
  static const std::string& leaderboard_high_level;

  static constexpr int Count = 36;
  // Reads the values from the settings. Safe to call again (after the settings changed).
  static void Load();
  // Every entry in the order above.
  static std::span<const Entry> All();
  // The entry whose identifier is `id`, or null.
  static const Entry* Find(std::string_view id);
  static const Entry* FindByName(std::string_view name);
};
