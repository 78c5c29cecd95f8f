// A program killed at any moment loses nothing it has been given: at every commit of the
// preference file during a day's reward and during a jackpot with its first-jackpot achievement,
// the file holds either the whole step (the mark and what it pays) or none of it.
#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <string>
#include <vector>

#include "core/GPGSIds.h"
#include "core/SmartPlayerPrefs.h"
#include "dying_store_support.h"
#include "ui/PanelDaily.h"
#include "ui/PanelJackpot.h"
#include "ui/PanelRating.h"
#include "wired_scene_support.h"

namespace {

// Starts the whole game again and again on whatever the preferences hold, as a player would after
// a kill. Each test gives EveryKillPoint a setUp, a play and a check, and the check decides from
// the stored values alone whether a step was cut in two.
class KillPointsTest : public wiretest::WiredSceneTest {
 protected:
  KillPointsTest() {
    freshProfile_ = true;
    eng::Settings::Set("ads.local_mode", "skip");
    // The game service forgets everything with its scene, so that each run starts as the first.
    eng::Settings::Set("gameservice.local_db", LocalGameService::kMemoryDb);
  }
  void StartOn(const eng::DateTime& date) {
    // The clock is set before the scene is built, so that the start already sees the given date
    // when it decides on the day's reward.
    services_.clock->SetLocal(date);
    Close();
    scene_ = std::make_unique<eng::Scene>();
    ringsip::MainSceneConfig config;
    // The scene is built anew for every run, so the sound rate and the counts are kept low.
    config.field.soundSampleRate = 8000;
    config.field.markerCount = 3;
    config.field.collectibles = 5;
    game_.emplace(ringsip::BuildMainScene(*scene_, config));
    Frame();
  }
  // Points 3 and 4 of 20 give "torn after commits 3, 4 of 20".
  static std::string Torn(const std::vector<int>& points, int count) {
    std::string s;
    for (int k : points) s += (s.empty() ? "" : ", ") + std::to_string(k);
    return "torn after commits " + s + " of " + std::to_string(count);
  }
};

// A date in the middle of the year, so that today - 1 is still a day of the same year.
constexpr eng::DateTime kDay{2024, 6, 1, 12, 0, 0};

TEST_F(KillPointsTest, ADaysMarksAndItsRewardLandTogether) {
  struct Case {
    int day;  // 0: the very first start
  } cases[] = {{0}, {1}, {2}, {3}, {4}, {5}};
  const int today = PanelDaily::DayOfYear(kDay);
  for (const Case& c : cases) {
    SCOPED_TRACE("day " + std::to_string(c.day));
    const PanelDaily::Reward r = PanelDaily::RewardOf(c.day);
    auto setUp = [&] {
      eng::Prefs::SetInt(PanelRating::RatingKey, 1);
      // The very first start is told by the missing FirstKey, so nothing more may be stored for
      // day 0.
      if (c.day == 0) return;
      eng::Prefs::SetInt(PanelDaily::FirstKey, 1);
      // Puts the profile one day back: for day 3 the last start was yesterday with a count of 2,
      // and this start has to count 3.
      eng::Prefs::SetInt(PanelDaily::TodayKey, today - 1);
      eng::Prefs::SetInt(PanelDaily::DayCountKey, c.day - 1);
      // Balances other than zero let the check tell an untouched purse from one that was lost.
      SmartPlayerPrefs::SetInt("GemCount", 7);
      SmartPlayerPrefs::SetInt("CashCount", 3);
    };
    auto play = [&] {
      StartOn(kDay);
      Run(0.5);
      // The video watched to its end pays the day once more.
      if (c.day > 0) game_->refs.DailyPanel->RewardedVideoFinished(true);
      Run(0.5);
      Close();
    };
    std::vector<int> torn;
    std::string firstTorn;
    // The check gets the number of the commit after which the program was killed, or INT_MAX for
    // the run that went to its end. Torn points are gathered rather than failed one by one, so a
    // single message lists them all.
    const int count = killtest::EveryKillPoint(setUp, play, [&](int k) {
      const bool first = eng::Prefs::HasKey(PanelDaily::FirstKey);
      const int day = eng::Prefs::GetInt(PanelDaily::TodayKey, 0);
      // Day 1 starts from a stored count of 0, so a missing count must read as -1 to look
      // different.
      const int counted = eng::Prefs::GetInt(PanelDaily::DayCountKey, -1);
      const int gems = SmartPlayerPrefs::GetInt("GemCount", 0);
      const int coins = SmartPlayerPrefs::GetInt("CashCount", 0);
      bool whole;  // the state after a whole step, never in between
      bool done;   // everything of the run is there
      if (c.day == 0) {
        whole = (!first && gems == 0) || (first && gems == PanelDaily::StartGems);
        done = first && gems == PanelDaily::StartGems;
      } else {
        // The video adds the reward again without touching the marks. With a reward of 5 gems and
        // no coins, the gems may stand at 7, 12 or 17, and 12 and 17 only with today's marks.
        const bool before = day == today - 1 && counted == c.day - 1 && gems == 7 && coins == 3;
        const bool once = day == today && counted == c.day && gems == 7 + r.gems && coins == 3 + r.coins;
        const bool twice = day == today && counted == c.day && gems == 7 + 2 * r.gems && coins == 3 + 2 * r.coins;
        whole = before || once || twice;
        done = twice;
      }
      const std::string state = "first " + std::to_string(first) + ", today " + std::to_string(day) +
                                ", dayCount " + std::to_string(counted) + ", gems " + std::to_string(gems) +
                                ", coins " + std::to_string(coins);
      if (k == INT_MAX) {
        // The full run must have paid everything, otherwise a game that pays nothing would pass
        // with no torn point.
        EXPECT_TRUE(done) << state;
      } else if (!whole) {
        torn.push_back(k);
        if (firstTorn.empty()) firstTorn = state;
      }
    });
    EXPECT_TRUE(torn.empty()) << Torn(torn, count) << "; the first: " << firstTorn;
  }
}

TEST_F(KillPointsTest, AJackpotItsCountAndTheFirstJackpotsItemsLandWithWhatTheyPay) {
  const int today = PanelDaily::DayOfYear(kDay);
  const std::string& firstJackpot = GPGSIds::achievement_the_first_jackpot;
  auto setUp = [&] {
    eng::Prefs::SetInt(PanelRating::RatingKey, 1);
    eng::Prefs::SetInt(PanelDaily::FirstKey, 1);
    // Today is already counted, so no daily reward is due and the gems change only through play
    // and the jackpot.
    eng::Prefs::SetInt(PanelDaily::TodayKey, today);
    SmartPlayerPrefs::SetInt("GemCount", 50);
    SmartPlayerPrefs::SetInt("Jackpot", 127);
  };
  auto play = [&] {
    StartOn(kDay);
    Run(1);  // signed in, the achievements loaded
    // A failed ASSERT leaves only this lambda; the kill points are still checked afterwards.
    ASSERT_TRUE(Tap("title.play"));
    Run(1.1 + 1.2 + 5.5);  // the jackpot opens, reveals, counts up
    ASSERT_TRUE(Tap("jackpot.return"));
    Run(0.5);
    Close();
  };
  std::vector<int> torn;
  std::string firstTorn;
  const int count = killtest::EveryKillPoint(setUp, play, [&](int k) {
    // A missing value reads as -1 and so fits neither the paid nor the unpaid state.
    const int letters = SmartPlayerPrefs::GetInt("Jackpot", -1);
    const int gems = SmartPlayerPrefs::GetInt("GemCount", -1);
    const int shown = eng::Prefs::GetInt(PanelJackpot::ShowKey, 0);
    const bool mark = eng::Prefs::HasKey(firstJackpot);
    std::array<int, UserInfo::ItemMax> items{};
    for (int i = 0; i < UserInfo::ItemMax; ++i) items[i] = SmartPlayerPrefs::GetInt("itm" + std::to_string(i), 0);
    const bool paid = letters == 0 && shown == 1 && gems == 49 + PanelJackpot::JackPotJewel;
    // Starting play costs a gem, and a kill may fall after that but before the jackpot pays, so 50
    // and 49 both count as unpaid. Once paid, the prize comes on top of 49.
    const bool unpaid = letters == 127 && shown == 0 && (gems == 50 || gems == 49);
    // The mark goes with exactly one of each item, and no mark with none at all; a mark with items
    // 1 1 0 0 is torn.
    const bool rewarded = mark && items == std::array<int, UserInfo::ItemMax>{1, 1, 1, 1};
    const bool unrewarded = !mark && items == std::array<int, UserInfo::ItemMax>{};
    std::string state = "letters " + std::to_string(letters) + ", gems " + std::to_string(gems) + ", jackpotShow " +
                        std::to_string(shown) + ", first-jackpot mark " + std::to_string(mark) + ", items";
    for (int n : items) state += " " + std::to_string(n);
    if (k == INT_MAX) {
      EXPECT_TRUE(paid && rewarded) << state;
    } else if (!(paid || unpaid) || !(rewarded || unrewarded)) {
      torn.push_back(k);
      if (firstTorn.empty()) firstTorn = state;
    }
  });
  EXPECT_TRUE(torn.empty()) << Torn(torn, count) << "; the first: " << firstTorn;
}

}  // namespace
