// How hard a stage is, as the auto-player measures it: small hand-made stages where one thing
// changes at a time, the ideas found in a table, and the shape of the shipped stages' curve (one
// idea at a time, each followed by an easier stage, rising in small steps).
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <numeric>
#include <string>
#include <vector>

#include "harness/AutoPlay.h"
#include "stage/StageInfo.h"
#include "stage/StageLoader.h"

namespace {

using ringsip::StageDifficulty;

StageDifficulty Measure(const std::string& line, int level) {
  StageInfo info;
  std::vector<std::string_view> scratch;
  EXPECT_TRUE(ParseStageText(line, info, scratch)) << line;
  ringsip::MeasureOptions o;
  StageDifficulty d;
  std::string error;
  EXPECT_TRUE(ringsip::MeasureStageInfo(info, level, o, d, &error)) << error;
  return d;
}

// One ring (or two) in three colours; `limit` seconds (0: none), then the enemy lines.
std::string Stage(int limit, int rings, const std::vector<std::string>& lines) {
  std::string s = "0," + std::to_string(limit) + ",," + std::to_string(rings) + ",FF6B6B,5EDC8A,8C9EFF," +
                  std::to_string(lines.size());
  for (size_t k = 0; k < 3; ++k) s += "," + (k < lines.size() ? lines[k] : std::string());
  return s + ",0";
}

class MeasuredStages : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    struct Case {
      const char* name;
      std::string line;
      int level;
    };
    // A VeryShort arc starting just short of the straw (which points up, at 90 degrees).
    const std::vector<Case> cases = {
        {"empty ring", Stage(0, 1, {}), 5},
        {"slow arc", Stage(0, 1, {"1_0L0D0S60A"}), 5},
        {"fast arc", Stage(0, 1, {"1_0L0D4S60A"}), 5},
        {"three fast arcs", Stage(0, 1, {"3_0L0D4S60A_0L0D4S180A_0L0D4S300A"}), 5},
        {"fast arc, timed", Stage(6, 1, {"1_0L0D4S60A"}), 5},
        {"two rings of fast arcs", Stage(0, 2, {"1_0L0D4S60A", "1_0L0D4S60A"}), 5},
        {"random turns too early", Stage(0, 1, {"2_1L2D2S60A_1L2D2S240A"}), 9},
        {"random turns", Stage(0, 1, {"2_1L2D2S60A_1L2D2S240A"}), 10},
        {"random speeds too early", Stage(0, 1, {"2_1L0D5S60A_1L0D5S240A"}), 19},
        {"random speeds", Stage(0, 1, {"2_1L0D5S60A_1L0D5S240A"}), 20},
        {"no gap, timed",
         Stage(5, 1, {"6_4L0D2S0A_4L0D2S60A_4L0D2S120A_4L0D2S180A_4L0D2S240A_4L0D2S300A"}), 5},
    };
    for (const Case& c : cases) measured_[c.name] = Measure(c.line, c.level);
  }
  static const StageDifficulty& Of(const std::string& name) { return measured_.at(name); }
  static inline std::map<std::string, StageDifficulty> measured_;
};

TEST_F(MeasuredStages, AnEmptyRingHasNoMarginAndIsHeldThroughInOneSip) {
  const StageDifficulty& d = Of("empty ring");
  EXPECT_TRUE(d.cleared);
  EXPECT_LT(d.margin, 0.0f) << "no arc, no margin to keep";
  EXPECT_DOUBLE_EQ(d.sips, 1.0);
  EXPECT_DOUBLE_EQ(d.cuts, 0.0);
  EXPECT_DOUBLE_EQ(d.slack, 1.0);
  EXPECT_DOUBLE_EQ(d.difficulty, 0.0);
}

TEST_F(MeasuredStages, EachThingThatMakesAStageHarderRaisesItsMeasure) {
  struct Harder {
    const char* easier;
    const char* harder;
  } pairs[] = {
      {"empty ring", "slow arc"},
      {"slow arc", "fast arc"},
      {"fast arc", "three fast arcs"},
      {"fast arc", "fast arc, timed"},
      {"fast arc", "two rings of fast arcs"},
      {"random turns too early", "random turns"},
      {"random speeds too early", "random speeds"},
  };
  for (const Harder& p : pairs) {
    EXPECT_TRUE(Of(p.easier).cleared) << p.easier;
    EXPECT_TRUE(Of(p.harder).cleared) << p.harder;
    EXPECT_LT(Of(p.easier).difficulty, Of(p.harder).difficulty) << p.easier << " against " << p.harder;
  }
}

TEST_F(MeasuredStages, TheMeasuresThatTellWhy) {
  // A fast arc leaves fewer frames between it and the straw than a slow one.
  ASSERT_GT(Of("slow arc").margin, 0.0f);
  ASSERT_GT(Of("fast arc").margin, 0.0f);
  EXPECT_LT(Of("fast arc").margin, Of("slow arc").margin);
  // A fast arc comes round again before the ring is in: the sip is cut short; three of them more often.
  EXPECT_GE(Of("fast arc").cuts, 1.0);
  EXPECT_GT(Of("three fast arcs").cuts, Of("fast arc").cuts);
  EXPECT_EQ(Of("two rings of fast arcs").armedRings, 2);
  // A time limit leaves part of itself over, and only on the timed stage.
  EXPECT_DOUBLE_EQ(Of("fast arc").slack, 1.0);
  EXPECT_GT(Of("fast arc, timed").slack, 0.0);
  EXPECT_LT(Of("fast arc, timed").slack, 1.0);
  EXPECT_EQ(Of("fast arc, timed").playTime, 6);
  // Random turns and speed changes count only from where the arcs really turn and change.
  EXPECT_DOUBLE_EQ(Of("random turns too early").turning, 0.0);
  EXPECT_DOUBLE_EQ(Of("random turns").turning, 2.0);
  EXPECT_DOUBLE_EQ(Of("random turns").changing, 0.0);
  EXPECT_DOUBLE_EQ(Of("random speeds too early").changing, 0.0);
  EXPECT_DOUBLE_EQ(Of("random speeds").changing, 2.0);
}

TEST_F(MeasuredStages, AStageWithoutAGapIsNotCleared) {
  const StageDifficulty& d = Of("no gap, timed");
  EXPECT_FALSE(d.cleared);
  EXPECT_DOUBLE_EQ(d.slack, 0.0);
  EXPECT_DOUBLE_EQ(d.sips, 0.0) << "the straw never went into the band";
}

TEST(StageIdeasTest, EachIdeaIsFoundAtTheFirstStageThatHasIt) {
  ringsip::MeasureReport r;
  auto add = [&](auto&& set) {
    StageDifficulty d;
    d.level = static_cast<int>(r.stages.size());
    d.rings = 1;
    set(d);
    r.stages.push_back(d);
  };
  add([](StageDifficulty&) {});  // the first sip: no arcs
  add([](StageDifficulty& d) { d.rings = 3; });  // three rings but no arcs: not yet an idea
  add([](StageDifficulty& d) { d.arcs = d.armedRings = 1; d.randomLengths = true; });
  add([](StageDifficulty& d) { d.arcs = 2; d.armedRings = 2; d.rings = 2; d.turning = 0.5; });
  add([](StageDifficulty& d) { d.arcs = 1; d.armedRings = 1; d.playTime = 20; d.bothWays = true; });
  add([](StageDifficulty& d) { d.arcs = 3; d.armedRings = 3; d.rings = 3; d.changing = 1; d.playTime = 30; });
  const std::vector<ringsip::StageIdea> ideas = ringsip::StageIdeas(r);
  std::vector<std::pair<std::string, int>> got;
  for (const ringsip::StageIdea& i : ideas) got.emplace_back(i.name, i.level);
  const std::vector<std::pair<std::string, int>> want = {
      {"first arc", 2},  {"random lengths", 2}, {"two rings", 3},     {"random turns", 3},
      {"time limit", 4}, {"both ways", 4},      {"three rings", 5},   {"speed changes", 5},
  };
  EXPECT_EQ(got, want);
  EXPECT_TRUE(ringsip::StageIdeas(ringsip::MeasureReport{}).empty());
}

// The shipped stages, measured once.
class ShippedCurve : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    report_ = ringsip::MeasureStages(ringsip::MeasureOptions{});
    for (const StageDifficulty& d : report_.stages) d_.push_back(d.difficulty);
  }
  static inline ringsip::MeasureReport report_;
  static inline std::vector<double> d_;
};

TEST_F(ShippedCurve, EveryStageIsMeasuredAndCleared) {
  ASSERT_TRUE(report_.error.empty()) << report_.error;
  ASSERT_GE(report_.stages.size(), 120u);
  for (const StageDifficulty& d : report_.stages) EXPECT_TRUE(d.cleared) << "stage index " << d.level;
}

TEST_F(ShippedCurve, TheFirstStageIsHeldThroughAndTheFirstArcComesAtOnce) {
  ASSERT_FALSE(report_.stages.empty());
  const StageDifficulty& first = report_.stages.front();
  EXPECT_EQ(first.rings, 1);
  EXPECT_EQ(first.arcs, 0);
  EXPECT_DOUBLE_EQ(first.sips, 1.0) << "one hold clears it";
  EXPECT_DOUBLE_EQ(first.cuts, 0.0);
  const auto ideas = ringsip::StageIdeas(report_);
  ASSERT_FALSE(ideas.empty());
  EXPECT_EQ(ideas.front().name, "first arc");
  EXPECT_GE(ideas.front().level, 1);
  EXPECT_LE(ideas.front().level, 2) << "the second or third stage teaches the arc";
}

TEST_F(ShippedCurve, IdeasComeOneAtATimeEachFollowedByAnEasierStage) {
  const auto ideas = ringsip::StageIdeas(report_);
  ASSERT_EQ(ideas.size(), 8u) << "every idea is used";
  for (size_t i = 0; i < ideas.size(); ++i) {
    const int at = ideas[i].level;
    SCOPED_TRACE(ideas[i].name + " at stage index " + std::to_string(at));
    ASSERT_LT(static_cast<size_t>(at) + 1, d_.size());
    EXPECT_LT(d_[static_cast<size_t>(at) + 1], d_[static_cast<size_t>(at)]) << "no breather after it";
    if (i > 0) {
      EXPECT_GE(at - ideas[i - 1].level, 2) << "comes with or right after " << ideas[i - 1].name;
    }
  }
}

TEST_F(ShippedCurve, RisesOverallInSmallSteps) {
  const size_t n = d_.size();
  ASSERT_GE(n, 120u);
  // Each fifth of the list is harder on average than the one before.
  double before = -1;
  for (size_t part = 0; part < 5; ++part) {
    const auto from = d_.begin() + static_cast<long>(part * n / 5), to = d_.begin() + static_cast<long>((part + 1) * n / 5);
    const double mean = std::accumulate(from, to, 0.0) / static_cast<double>(to - from);
    EXPECT_GT(mean, before) << "fifth " << part + 1;
    before = mean;
  }
  // After the first arc no stage is much harder than the hardest before it.
  const auto ideas = ringsip::StageIdeas(report_);
  ASSERT_FALSE(ideas.empty());
  double hardest = 0;
  for (size_t i = 0; i < n; ++i) {
    if (static_cast<int>(i) > ideas.front().level) {
      EXPECT_LE(d_[i], hardest * 1.25 + 1) << "stage index " << i << " jumps up";
    }
    hardest = std::max(hardest, d_[i]);
  }
}

TEST_F(ShippedCurve, BreathersKeepComingAfterTheIdeas) {
  const auto ideas = ringsip::StageIdeas(report_);
  ASSERT_FALSE(ideas.empty());
  // In every ten stages after the last new idea, one is clearly easier than the one before it.
  constexpr size_t kWindow = 10;
  for (size_t from = static_cast<size_t>(ideas.back().level) + 2; from + kWindow <= d_.size(); ++from) {
    bool rest = false;
    for (size_t i = from; i < from + kWindow; ++i) rest = rest || d_[i] < 0.8 * d_[i - 1];
    EXPECT_TRUE(rest) << "no breather in stage indices " << from << ".." << from + kWindow - 1;
  }
}

}  // namespace
