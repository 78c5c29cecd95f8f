/*
 * Maps the fixed names of the achievements and the leaderboard to the identifiers in use, and
 * describes how each is reported and what it rewards. One position from 0 to 35 ties everything
 * together: kNames, the values behind V(), the rows of Entries() and the public references all use
 * it. Load overwrites the value strings in place, so references and Entry::id pointers taken
 * earlier show the new identifiers without being fetched again. Find searches the current
 * identifiers, FindByName the fixed names.
 */
#include "core/GPGSIds.h"

#include <array>

#include "engine/Log.h"
#include "engine/Settings.h"

namespace {

// Inserting a name in the middle means renumbering the rows of Entries() and the references below,
// as well as raising Count. Too many names do not compile, while too few leave null pointers at
// the end, from which the strings in V() cannot be built. The spelling is also part of the
// settings key, so a renamed entry no longer finds its stored identifier.
constexpr std::array<const char*, GPGSIds::Count> kNames{
    "achievement_first_collection",
    "achievement_master_of_collecting",
    "achievement_excellent_award",
    "achievement_so_so_award",
    "achievement_its_a_shame_award",
    "achievement_its_okay_if_you_fail",
    "achievement_find_master",
    "achievement_find_champions",
    "achievement_lord_of_the_finder",
    "achievement_im_time_traveler",
    "achievement_im_time_traveler_2",
    "achievement_im_time_traveler_3",
    "achievement_the_first_jackpot",
    "achievement_twice_jackpots",
    "achievement_users_of_speedup_items",
    "achievement_master_using_speedup_items",
    "achievement_a_lord_of_using_speedup_items",
    "achievement_an_eternal_companion_of_speedup_items",
    "achievement_users_of_powerup_items",
    "achievement_a_master_of_using_powerup_items",
    "achievement_a_lord_of_using_powerup_items",
    "achievement_an_eternal_companion_of_powerup_items",
    "achievement_users_of_stoptime_items",
    "achievement_a_master_of_using_stoptime_items",
    "achievement_a_lord_of_using_stoptime_items",
    "achievement_an_eternal_companion_of_stoptime_items",
    "achievement_users_of_bomb_items",
    "achievement_a_master_of_using_bomb__items",
    "achievement_a_lord_of_using_bomb__items",
    "achievement_an_eternal_companion_of_bomb_items",
    "achievement_its_a_closed_achievement_1",
    "achievement_its_a_closed_achievement_2",
    "achievement_its_a_closed_achievement_3",
    "achievement_its_a_closed_achievement_4",
    "achievement_its_a_closed_achievement_5",
    "leaderboard_high_level"};

// The values, one per entry; until Load they are the names.
std::array<std::string, GPGSIds::Count>& V() {
  // Built on first use from compile-time names, so the strings exist before the references below
  // bind to them, even if another source file calls Find or Load during its own static
  // initialisation. The array keeps its size and place, which keeps those references and the id
  // pointers valid.
  static std::array<std::string, GPGSIds::Count> values = [] {
    std::array<std::string, GPGSIds::Count> v;
    for (size_t i = 0; i < v.size(); ++i) v[i] = kNames[i];
    return v;
  }();
  return values;
}

using K = GPGSIds::eKind;
using R = GPGSIds::eReward;

const std::array<GPGSIds::Entry, GPGSIds::Count>& Entries() {
  // The two indexes in a row must agree, or a name would be paired with another entry's
  // identifier. The step count is 0 for rows that are not K::Steps. Goals are set row by row and
  // follow no strict pattern: rows 17, 21 and 29 need 150 steps and row 25 needs 100, yet all four
  // give EachItem2.
  static const std::array<GPGSIds::Entry, GPGSIds::Count> entries{{
      {kNames[0], &V()[0], K::OneShot, 0, R::None},
      {kNames[1], &V()[1], K::OneShot, 0, R::None},
      {kNames[2], &V()[2], K::OneShot, 0, R::Gem1},
      {kNames[3], &V()[3], K::OneShot, 0, R::Gem1},
      {kNames[4], &V()[4], K::OneShot, 0, R::Gem1},
      {kNames[5], &V()[5], K::OneShot, 0, R::RandomItem1},
      {kNames[6], &V()[6], K::Steps, 10, R::None},
      {kNames[7], &V()[7], K::Steps, 50, R::None},
      {kNames[8], &V()[8], K::Steps, 100, R::None},
      {kNames[9], &V()[9], K::Steps, 5, R::None},
      {kNames[10], &V()[10], K::Steps, 10, R::None},
      {kNames[11], &V()[11], K::Steps, 20, R::None},
      {kNames[12], &V()[12], K::OneShot, 0, R::EachItem1},
      {kNames[13], &V()[13], K::OneShot, 0, R::None},
      {kNames[14], &V()[14], K::Steps, 10, R::None},
      {kNames[15], &V()[15], K::Steps, 20, R::None},
      {kNames[16], &V()[16], K::Steps, 50, R::None},
      {kNames[17], &V()[17], K::Steps, 150, R::EachItem2},
      {kNames[18], &V()[18], K::Steps, 10, R::None},
      {kNames[19], &V()[19], K::Steps, 20, R::None},
      {kNames[20], &V()[20], K::Steps, 50, R::None},
      {kNames[21], &V()[21], K::Steps, 150, R::EachItem2},
      {kNames[22], &V()[22], K::Steps, 10, R::None},
      {kNames[23], &V()[23], K::Steps, 20, R::None},
      {kNames[24], &V()[24], K::Steps, 50, R::None},
      {kNames[25], &V()[25], K::Steps, 100, R::EachItem2},
      {kNames[26], &V()[26], K::Steps, 10, R::None},
      {kNames[27], &V()[27], K::Steps, 20, R::None},
      {kNames[28], &V()[28], K::Steps, 50, R::None},
      {kNames[29], &V()[29], K::Steps, 150, R::EachItem2},
      {kNames[30], &V()[30], K::OneShot, 0, R::None},
      {kNames[31], &V()[31], K::OneShot, 0, R::None},
      {kNames[32], &V()[32], K::OneShot, 0, R::None},
      {kNames[33], &V()[33], K::OneShot, 0, R::None},
      {kNames[34], &V()[34], K::OneShot, 0, R::None},
      {kNames[35], &V()[35], K::Leaderboard, 0, R::None}
  }};
  return entries;
}

}  // namespace

// Each reference must use the index its name has in kNames; achievement_the_first_jackpot, for
// example, is 12 in both places. A wrong index would still compile and silently report a different
// achievement.
const std::string& GPGSIds::achievement_first_collection = V()[0];
const std::string& GPGSIds::achievement_master_of_collecting = V()[1];
const std::string& GPGSIds::achievement_excellent_award = V()[2];
const std::string& GPGSIds::achievement_so_so_award = V()[3];
const std::string& GPGSIds::achievement_its_a_shame_award = V()[4];
const std::string& GPGSIds::achievement_its_okay_if_you_fail = V()[5];
const std::string& GPGSIds::achievement_find_master = V()[6];
const std::string& GPGSIds::achievement_find_champions = V()[7];
const std::string& GPGSIds::achievement_lord_of_the_finder = V()[8];
const std::string& GPGSIds::achievement_im_time_traveler = V()[9];
const std::string& GPGSIds::achievement_im_time_traveler_2 = V()[10];
const std::string& GPGSIds::achievement_im_time_traveler_3 = V()[11];
const std::string& GPGSIds::achievement_the_first_jackpot = V()[12];
const std::string& GPGSIds::achievement_twice_jackpots = V()[13];
const std::string& GPGSIds::achievement_users_of_speedup_items = V()[14];
const std::string& GPGSIds::achievement_master_using_speedup_items = V()[15];
const std::string& GPGSIds::achievement_a_lord_of_using_speedup_items = V()[16];
const std::string& GPGSIds::achievement_an_eternal_companion_of_speedup_items = V()[17];
const std::string& GPGSIds::achievement_users_of_powerup_items = V()[18];
const std::string& GPGSIds::achievement_a_master_of_using_powerup_items = V()[19];
const std::string& GPGSIds::achievement_a_lord_of_using_powerup_items = V()[20];
const std::string& GPGSIds::achievement_an_eternal_companion_of_powerup_items = V()[21];
const std::string& GPGSIds::achievement_users_of_stoptime_items = V()[22];
const std::string& GPGSIds::achievement_a_master_of_using_stoptime_items = V()[23];
const std::string& GPGSIds::achievement_a_lord_of_using_stoptime_items = V()[24];
const std::string& GPGSIds::achievement_an_eternal_companion_of_stoptime_items = V()[25];
const std::string& GPGSIds::achievement_users_of_bomb_items = V()[26];
const std::string& GPGSIds::achievement_a_master_of_using_bomb__items = V()[27];
const std::string& GPGSIds::achievement_a_lord_of_using_bomb__items = V()[28];
const std::string& GPGSIds::achievement_an_eternal_companion_of_bomb_items = V()[29];
const std::string& GPGSIds::achievement_its_a_closed_achievement_1 = V()[30];
const std::string& GPGSIds::achievement_its_a_closed_achievement_2 = V()[31];
const std::string& GPGSIds::achievement_its_a_closed_achievement_3 = V()[32];
const std::string& GPGSIds::achievement_its_a_closed_achievement_4 = V()[33];
const std::string& GPGSIds::achievement_its_a_closed_achievement_5 = V()[34];
const std::string& GPGSIds::leaderboard_high_level = V()[35];

std::span<const GPGSIds::Entry> GPGSIds::All() { return Entries(); }

// Each call starts from the settings and not from the previous values, so an entry whose setting
// was removed goes back to its name. Entries that share an identifier are logged, but both keep
// it.
void GPGSIds::Load() {
  for (size_t i = 0; i < kNames.size(); ++i) {
    // For position 35 the key is gameservice.ids.leaderboard_high_level.
    std::string value = eng::Settings::GetString(std::string("gameservice.ids.") + kNames[i], "");
    V()[i] = value.empty() ? std::string(kNames[i]) : std::move(value);
  }
  // Two names with one value would make rewards and finished marks ambiguous.
  for (size_t i = 0; i < kNames.size(); ++i)
    for (size_t j = i + 1; j < kNames.size(); ++j)
      if (V()[i] == V()[j])
        eng::Log::Warning(std::string("GPGSIds: ") + kNames[i] + " and " + kNames[j] + " share one identifier");
}

// Expects an identifier, not a name; the two are equal until Load finds a setting for the entry.
// If entries share an identifier, the first in table order is returned. The result points into the
// static table, so the caller must not free it.
const GPGSIds::Entry* GPGSIds::Find(std::string_view id) {
  for (const Entry& e : Entries())
    if (*e.id == id) return &e;
  return nullptr;
}

// Compares the characters of the fixed name, so the result does not depend on Load.
const GPGSIds::Entry* GPGSIds::FindByName(std::string_view name) {
  for (const Entry& e : Entries())
    if (name == e.name) return &e;
  return nullptr;
}
