/*
 * Checks the shipped stage data against the limits that play needs, from value ranges and gaps to
 * timing, colours and difficulty. The suite set-up loads the list once through each loader into
 * two static vectors, and the tests after that only read them. One test compares the two lists
 * field by field, while the others look at the separate list alone, so their findings hold for the
 * merged list only as long as that comparison passes. Failures carry the index of the stage,
 * counted from zero.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/Resources.h"
#include "stage/StageLoader.h"

namespace {

// Fixed lengths rely on the order of the enumerators: value 0 counts as 20 degrees, value 2 as 20
// * (2 + 1) = 60. Random has to be picked out first, because its numeric value is not a size.
int ArcDegrees(const EnemyInfo& e) {
  // A Random length is drawn from 20..80 when the arc is created; count its largest size.
  return e.Length == EnemyLength::Random ? 80 : 20 * (static_cast<int>(e.Length) + 1);
}

// The shipped stages, read once through both layouts from the source assets folder.
class StageContent : public ::testing::Test {
 protected:
  // Runs once before the first test of the suite. The resource root is shared by the whole test
  // program, so it is put back after loading, or later suites would read from this folder.
  static void SetUpTestSuite() {
    const std::string saved = eng::Resources::Root();
    eng::Resources::SetRoot(RINGSIP_SOURCE_ASSETS);
    eng::LogCapture log;
    LoadStagesSeparate(separate_);
    LoadStagesMerged(merged_);
    // Only the number of lines is kept, since the capture ends with this function. Taken after
    // both loads, it covers a complaint from either layout.
    logLines_ = log.Lines().size();
    eng::Resources::SetRoot(saved);
  }
  // Shared by all tests of the suite and filled a single time, so a test that changed them would
  // alter what the next one sees.
  static inline std::vector<StageInfo> separate_, merged_;
  static inline size_t logLines_ = 0;
};

TEST_F(StageContent, BothLayoutsLoadCleanlyAndAgree) {
  EXPECT_EQ(logLines_, 0u) << "a shipped stage was rejected";
  ASSERT_GE(separate_.size(), 120u);
  // A fatal check, because the loop below indexes merged_ with positions taken from separate_.
  ASSERT_EQ(separate_.size(), merged_.size());
  for (size_t i = 0; i < separate_.size(); ++i) {
    const StageInfo& a = separate_[i];
    const StageInfo& b = merged_[i];
    SCOPED_TRACE("stage index " + std::to_string(i));
    EXPECT_EQ(a.GameType, b.GameType);
    EXPECT_EQ(a.PlayTime, b.PlayTime);
    EXPECT_EQ(a.RewardCount, b.RewardCount);
    EXPECT_EQ(a.RollMax, b.RollMax);
    EXPECT_EQ(a.EnemyMax, b.EnemyMax);
    EXPECT_EQ(a.SpecialInfo, b.SpecialInfo);
    EXPECT_EQ(a.ColorList, b.ColorList);
    ASSERT_EQ(a.EnemyList.size(), b.EnemyList.size());
    for (size_t k = 0; k < a.EnemyList.size(); ++k) {
      const auto& x = a.EnemyList[k].InfoList;
      const auto& y = b.EnemyList[k].InfoList;
      ASSERT_EQ(x.size(), y.size()) << "line " << k;
      for (size_t j = 0; j < x.size(); ++j) {
        EXPECT_EQ(x[j].Length, y[j].Length);
        EXPECT_EQ(x[j].Dir, y[j].Dir);
        EXPECT_EQ(x[j].Speed, y[j].Speed);
        // Compared exactly, without a tolerance: both layouts must yield the very same float for
        // an angle.
        EXPECT_EQ(x[j].Angle, y[j].Angle);
      }
    }
  }
}

TEST_F(StageContent, EveryStageKeepsWithinTheRanges) {
  for (size_t i = 0; i < separate_.size(); ++i) {
    const StageInfo& s = separate_[i];
    SCOPED_TRACE("stage index " + std::to_string(i));
    EXPECT_GE(s.RollMax, 1);
    EXPECT_LE(s.RollMax, 3);
    EXPECT_GE(s.EnemyMax, 0);
    // A stage may have fewer arc lines than rings, but never more.
    EXPECT_LE(s.EnemyMax, s.RollMax);
    EXPECT_GE(s.SpecialInfo, 0);
    EXPECT_LE(s.SpecialInfo, 5);
    EXPECT_GE(s.PlayTime, 0);
    // Only item stages use RewardCount as an eItem value, so the upper limit is not applied to the
    // other types.
    if (s.GameType == eGameType::item) {
      EXPECT_GE(s.RewardCount, 0);
      EXPECT_LT(s.RewardCount, static_cast<int>(eItem::Max));
    }
    ASSERT_EQ(s.EnemyList.size(), static_cast<size_t>(s.EnemyMax));
    for (const EnemyLineInfo& line : s.EnemyList) {
      EXPECT_LE(line.InfoList.size(), static_cast<size_t>(kMaxEnemiesPerLine));
      int degrees = 0;
      for (const EnemyInfo& e : line.InfoList) {
        degrees += ArcDegrees(e);
        EXPECT_GE(e.Angle, 0.0f);
        // The range is half open: a full turn has to be written as 0, not 360.
        EXPECT_LT(e.Angle, 360.0f);
      }
      // Sums the largest size of each arc. Two Random arcs and one of 60 degrees give 80 + 80 + 60
      // = 220, which just passes and leaves 140 degrees free.
      EXPECT_LE(degrees, 220) << "a line must leave room between its arcs";
    }
  }
}

TEST_F(StageContent, ArcsStartWithGapsBetweenThem) {
  for (size_t i = 0; i < separate_.size(); ++i) {
    for (size_t k = 0; k < separate_[i].EnemyList.size(); ++k) {
      // Sorting needs a copy, as the shared list has to keep its own order. Once sorted by angle,
      // neighbours in the vector are neighbours on the ring.
      std::vector<EnemyInfo> arcs = separate_[i].EnemyList[k].InfoList;
      if (arcs.size() < 2) continue;
      std::sort(arcs.begin(), arcs.end(), [](const EnemyInfo& a, const EnemyInfo& b) { return a.Angle < b.Angle; });
      for (size_t j = 0; j < arcs.size(); ++j) {
        const EnemyInfo& a = arcs[j];
        // The modulo pairs the last arc with the first. For 20 degree arcs at 0 and 180, the first
        // gap is 180 - 20 = 160, and the last is 0 - 200 + 360 = 160, which is why a full turn is
        // added there.
        const EnemyInfo& next = arcs[(j + 1) % arcs.size()];
        float gap = next.Angle - (a.Angle + static_cast<float>(ArcDegrees(a)));
        if (j + 1 == arcs.size()) gap += 360.0f;
        EXPECT_GE(gap, 30.0f) << "stage index " << i << " line " << k << " after the arc at " << a.Angle;
      }
    }
  }
}

// Exact set comparison works both ways: a value that no stage uses fails the test, and so does a
// value outside the expected sets.
TEST_F(StageContent, EveryRewardItemAndPickupGroupIsUsed) {
  std::set<eGameType> types;
  std::set<int> items, groups;
  for (const StageInfo& s : separate_) {
    types.insert(s.GameType);
    if (s.GameType == eGameType::item) items.insert(s.RewardCount);
    groups.insert(s.SpecialInfo);
  }
  EXPECT_EQ(types, (std::set<eGameType>{eGameType::def, eGameType::coin, eGameType::star, eGameType::jackpot,
                                        eGameType::item}));
  EXPECT_EQ(items, (std::set<int>{0, 1, 2, 3}));
  EXPECT_EQ(groups, (std::set<int>{0, 1, 2, 3, 4, 5}));
}

TEST_F(StageContent, RandomBehavioursStartWhereTheyComeAlive) {
  // The list size stands for "not found". If no stage uses Random, the value stays there and the
  // check against the size fails.
  size_t firstRandomDir = separate_.size(), firstRandomSpeed = separate_.size();
  int randomLengths = 0;
  for (size_t i = 0; i < separate_.size(); ++i) {
    for (const EnemyLineInfo& line : separate_[i].EnemyList) {
      for (const EnemyInfo& e : line.InfoList) {
        if (e.Dir == EnemyDirection::Random) firstRandomDir = std::min(firstRandomDir, i);
        if (e.Speed == EnemySpeed::Random) firstRandomSpeed = std::min(firstRandomSpeed, i);
        if (e.Length == EnemyLength::Random) ++randomLengths;
      }
    }
  }
  EXPECT_GE(firstRandomDir, 10u);
  EXPECT_LT(firstRandomDir, separate_.size()) << "no stage uses Random directions";
  EXPECT_GE(firstRandomSpeed, 20u);
  EXPECT_LT(firstRandomSpeed, separate_.size()) << "no stage uses Random speeds";
  EXPECT_GT(randomLengths, 0);
}

TEST_F(StageContent, DifficultyGrowsAlongTheList) {
  ASSERT_GE(separate_.size(), 120u);
  EXPECT_EQ(separate_.front().RollMax, 1);
  EXPECT_EQ(separate_.front().EnemyMax, 0) << "the first stage teaches the sip without enemies";

  struct Third {
    double arcs = 0, degrees = 0, speed = 0;
    int lines = 0, speeds = 0, threeRings = 0;
  };
  // Averages over the stages from..to-1. Arcs and degrees are taken per arc line, speed per arc
  // with a fixed speed.
  auto measure = [&](size_t from, size_t to) {
    Third t;
    for (size_t i = from; i < to; ++i) {
      if (separate_[i].RollMax == 3) ++t.threeRings;
      for (const EnemyLineInfo& line : separate_[i].EnemyList) {
        ++t.lines;
        t.arcs += static_cast<double>(line.InfoList.size());
        for (const EnemyInfo& e : line.InfoList) {
          t.degrees += ArcDegrees(e);
          // Random is no step on the speed scale, so counting its enumerator value would distort
          // the average.
          if (e.Speed != EnemySpeed::Random) {
            t.speed += static_cast<double>(e.Speed);
            ++t.speeds;
          }
        }
      }
    }
    // The divisor is at least 1, so a range without lines or fixed speeds gives 0 and not a
    // division by zero.
    t.arcs /= std::max(1, t.lines);
    t.degrees /= std::max(1, t.lines);
    t.speed /= std::max(1, t.speeds);
    return t;
  };
  const size_t n = separate_.size();
  // Integer division leaves any remainder in the middle: 121 stages compare 0..39 with 81..120, 40
  // on each side.
  const Third early = measure(0, n / 3), late = measure(n - n / 3, n);
  EXPECT_GT(late.arcs, early.arcs + 1.0);
  EXPECT_GT(late.degrees, early.degrees * 2.0);
  EXPECT_GT(late.speed, early.speed + 1.0);
  EXPECT_EQ(late.threeRings, static_cast<int>(n / 3)) << "late stages all have three rings";

  int fullLines = 0;
  for (const StageInfo& s : separate_) fullLines += s.EnemyMax == s.RollMax ? 1 : 0;
  EXPECT_GT(fullLines, static_cast<int>(n * 3 / 4)) << "usually every ring carries arcs";
}

TEST_F(StageContent, TimedStagesLeaveTimeToPlay) {
  // Per ring at least 1/3 s growing, 0.2 s filling and 2 s drawing in; the limit must leave
  // several times that for waiting on gaps.
  int timed = 0;
  for (size_t i = 0; i < separate_.size(); ++i) {
    const StageInfo& s = separate_[i];
    if (s.PlayTime == 0) continue;
    ++timed;
    // One ring needs about 2.53 s, three rings 7.6 s. Three times that is 22.8 s, so a timed stage
    // with three rings needs a PlayTime of at least 23.
    const double bare = s.RollMax * (1.0 / 3.0 + 0.2 + 2.0);
    EXPECT_GE(s.PlayTime, 3.0 * bare) << "stage index " << i;
  }
  EXPECT_GE(timed, 10);
  EXPECT_LT(timed, static_cast<int>(separate_.size() / 2)) << "timed stages come from time to time";
}

TEST_F(StageContent, RingColoursAreDistinctAndBright) {
  for (size_t i = 0; i < separate_.size(); ++i) {
    const auto& c = separate_[i].ColorList;
    // Three colours are required even when a stage has fewer rings, and the fixed indexes below
    // depend on it.
    ASSERT_EQ(c.size(), 3u);
    for (size_t k = 0; k < 3; ++k) {
      // Green weighs most and blue least: pure green gives 0.7152 and passes, pure red 0.2126 and
      // pure blue 0.0722 both fail.
      const float luminance = 0.2126f * c[k].r + 0.7152f * c[k].g + 0.0722f * c[k].b;
      EXPECT_GT(luminance, 0.35f) << "stage index " << i << " ring " << k << " is too dark for the background";
      for (size_t m = k + 1; m < 3; ++m) {
        // Adds up the differences of the three channels, so 0.2 + 0.1 + 0.1 = 0.4 is enough
        // although no single channel differs by 0.3.
        const float d = std::abs(c[k].r - c[m].r) + std::abs(c[k].g - c[m].g) + std::abs(c[k].b - c[m].b);
        EXPECT_GT(d, 0.3f) << "stage index " << i << " rings " << k << " and " << m << " look alike";
      }
    }
  }
}

}  // namespace
