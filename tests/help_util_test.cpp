/*
 * Tests the HelpUtil helpers: weighted random picks, colours to and from hex digits, comparisons
 * with a tolerance, re-parenting, logging and integer sums and count-ups. Most tests run a small
 * table of inputs and expected results through one function, with the rows placed on the edges
 * where a result changes. RandomTablePick takes the draw as an argument, so its edges can be hit
 * exactly, while RandomTable makes the draw itself and is tested with seeded generators.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

#include "core/HelpUtil.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Random.h"

namespace {

TEST(HelpUtilRandomTable, EmptyTableGivesMinusOneAndStillDraws) {
  // Both generators start in the same state and `reference` is advanced by one draw. If the next
  // raw numbers agree, the call on the empty table also used one draw, so later random results do
  // not depend on whether a table was empty.
  eng::Random used(7), reference(7);
  EXPECT_EQ(HelpUtil::RandomTable(std::span<const float>{}, used), -1);
  reference.Value();
  EXPECT_EQ(used.NextU64(), reference.NextU64()) << "the empty table must consume exactly one draw";
}

TEST(HelpUtilRandomTable, PickAtDrawBoundaries) {
  struct Case {
    std::vector<float> table;
    float draw;
    int expected;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // The target is the draw times the sum of the weights, and the first entry whose running total
  // reaches it wins. With {60, 20, 15, 5} a draw of 0.61 gives 61: 60 is too small, 80 reaches it,
  // so the index is 1. A draw of 0.96 gives 96, which passes 60, 80 and 95 and ends at index 3.
  // NaN fails every comparison and falls through to the last entry.
  const Case cases[] = {
      {{0, 0, 5}, 0.0f, 0},      // a draw of exactly 0 stops at the first running total of 0
      {{0, 0, 5}, 1e-6f, 2},     // any other draw skips the zero weights
      {{0, 0, 5}, 1.0f, 2},
      {{0, 0, 0}, 0.7f, 0},      // all weights 0: target 0 <= running total 0 at once
      {{5, 0, 5}, 0.5f, 0},      // a target on a boundary belongs to the earlier entry...
      {{5, 0, 5}, 0.5001f, 2},   // ...so the zero weight in between is never chosen
      {{60, 20, 15, 5}, 0.59f, 0},
      {{60, 20, 15, 5}, 0.61f, 1},
      {{60, 20, 15, 5}, 0.96f, 3},
      {{0.1f, 0.2f, 0.3f}, 1.0f, 2},
      {{1, 2, 3}, nan, 2},       // no index qualifies: the last one
      {{4}, 0.3f, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HelpUtil::RandomTablePick(c.table, c.draw), c.expected)
        << "draw " << c.draw << " over " << c.table.size() << " weights";
  }
  EXPECT_EQ(HelpUtil::RandomTablePick(std::span<const float>{}, 0.5f), -1);
}

TEST(HelpUtilRandomTable, FrequenciesFollowTheWeights) {
  eng::Random rng(12345);
  const std::array<float, 4> weights{60, 20, 15, 5};
  std::array<int, 4> counts{};
  const int draws = 200000;
  // The fixed seed makes the result repeatable. Index 0 should come up about 120000 times in
  // 200000, and the tolerance of 0.01 allows 2000 either way, far more than the usual spread of
  // some 220.
  for (int i = 0; i < draws; ++i) {
    int k = HelpUtil::RandomTable(weights, rng);
    // Has to stop the test before `k` is used as an index into `counts`.
    ASSERT_GE(k, 0);
    ASSERT_LT(k, 4);
    ++counts[static_cast<size_t>(k)];
  }
  for (size_t i = 0; i < weights.size(); ++i) {
    EXPECT_NEAR(counts[i] / static_cast<double>(draws), weights[i] / 100.0, 0.01) << "index " << i;
  }
}

TEST(HelpUtilRandomTable, DefaultGeneratorIsTheEnginesGlobalOne) {
  const std::array<float, 3> weights{1, 1, 1};
  eng::Random::SeedPlay(99);
  std::vector<int> first;
  for (int i = 0; i < 20; ++i) first.push_back(HelpUtil::RandomTable(weights));
  // Seeding again must replay the same 20 picks. Were another generator in use, its stream would
  // simply go on, and 20 picks out of three would match with a chance of about one in 3.5 billion.
  eng::Random::SeedPlay(99);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(HelpUtil::RandomTable(weights), first[static_cast<size_t>(i)]);
}

TEST(HelpUtilColor, GetColorReadsRrGgBbWithAlphaOne) {
  struct Case {
    int value;
    eng::Color expected;
  };
  // Only the low 24 bits count, so -1, with all bits set, reads as white.
  const Case cases[] = {
      {0x0000FF, {0, 0, 1, 1}},
      {0xFF8000, {1, 128 / 255.0f, 0, 1}},
      {0x000000, {0, 0, 0, 1}},
      {0x7F123456, {0x12 / 255.0f, 0x34 / 255.0f, 0x56 / 255.0f, 1}},  // bits above 23 ignored
      {-1, {1, 1, 1, 1}},
  };
  for (const Case& c : cases) {
    eng::Color got = HelpUtil::GetColor(c.value);
    EXPECT_FLOAT_EQ(got.r, c.expected.r) << std::hex << c.value;
    EXPECT_FLOAT_EQ(got.g, c.expected.g) << std::hex << c.value;
    EXPECT_FLOAT_EQ(got.b, c.expected.b) << std::hex << c.value;
    EXPECT_EQ(got.a, 1.0f);
  }
}

TEST(HelpUtilColor, GetStringClampsTruncatesAndSkipsAlpha) {
  struct Case {
    eng::Color color;
    const char* expected;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Each channel is clamped to 0..1, multiplied by 255 and cut off: 0.999 gives 254.7 and so FE,
  // 0.004 gives 1.02 and so 01, 0.0039 gives 0.99 and so 00. NaN comes out as 00.
  const Case cases[] = {
      {{1, 0, 0, 0}, "FF0000"},
      {{0.5f, 0.5f, 0.5f, 1}, "7F7F7F"},  // 127.5 is truncated
      {{2, -1, 1.0001f, 1}, "FF00FF"},
      {{0.999f, 0.004f, 0.0039f, 1}, "FE0100"},
      {{nan, 0, 0, 1}, "000000"},
  };
  for (const Case& c : cases) EXPECT_EQ(HelpUtil::GetString(c.color), c.expected);
}

TEST(HelpUtilColor, RoundTripGivesBackTheDigits) {
  EXPECT_EQ(HelpUtil::GetString(HelpUtil::GetColor(0x123456)), "123456");
  // All 256 values are tried because GetString truncates: a channel that came back slightly below
  // its whole number would print one too low.
  for (int v = 0; v < 256; ++v) {
    for (int shift : {0, 8, 16}) {
      // A second channel holds A5, so swapped or leaking channels show. With v = 0x12 and shift 16
      // the marker wraps round to the lowest byte, giving 1200A5.
      int value = (v << shift) | (0xA5 << ((shift + 8) % 24));
      char expected[7];
      std::snprintf(expected, sizeof expected, "%06X", value & 0xFFFFFF);
      ASSERT_EQ(HelpUtil::GetString(HelpUtil::GetColor(value)), expected);
    }
  }
}

TEST(HelpUtilCompare, FloatBoundsAreStrict) {
  struct Case {
    float a, b, tol;
    bool expected;
  };
  // The difference must be smaller than the tolerance, in both directions: 10 and 13 differ by
  // exactly 3 and fail, 10 and 12.9 pass. This is why equal values fail at tolerance 0.
  const Case cases[] = {
      {10, 13, 3, false}, {10, 12.9f, 3, true}, {10, 7, 3, false}, {10, 7.1f, 3, true},
      {10, 10, 0, false},  // a zero tolerance never holds
      {-5, -5.5f, 1, true}, {0, 0, -1, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HelpUtil::fEQUAL(c.a, c.b, c.tol), c.expected) << c.a << " vs " << c.b << " within " << c.tol;
  }
}

TEST(HelpUtilCompare, VectorsTestEachAxisAndIgnoreZ) {
  EXPECT_TRUE(HelpUtil::fEQUAL(eng::Vec2{1, 2}, eng::Vec2{1.5f, 2.5f}, 1));
  // Here only y differs by the full tolerance, in the next line only x, so either axis alone is
  // enough to refuse.
  EXPECT_FALSE(HelpUtil::fEQUAL(eng::Vec2{1, 2}, eng::Vec2{1.5f, 3.0f}, 1));
  EXPECT_FALSE(HelpUtil::fEQUAL(eng::Vec2{1, 2}, eng::Vec2{2.0f, 2.0f}, 1));
  EXPECT_TRUE(HelpUtil::fEQUAL_NOZ(eng::Vec3{1, 2, 0}, eng::Vec3{1, 2, 500}, 0.1f));
  EXPECT_FALSE(HelpUtil::fEQUAL_NOZ(eng::Vec3{1, 2, 0}, eng::Vec3{1, 2.2f, 0}, 0.1f));
  EXPECT_FALSE(HelpUtil::fEQUAL_NOZ(eng::Vec3{1, 2, 0}, eng::Vec3{0.8f, 2, 0}, 0.1f));
}

TEST(HelpUtilScene, SetParentResetsLocalPlacement) {
  eng::Scene scene;
  eng::GameObject* parent = scene.CreateObject("parent");
  eng::GameObject* child = scene.CreateObject("child");
  parent->transform.localPosition = {3, 4, 1};
  parent->transform.localRotation = 30;
  child->transform.localPosition = {-7, 2, 5};
  child->transform.localRotation = 45;
  child->transform.localScale = {2, 2, 1};

  HelpUtil::SetParent(child->transform, parent->transform);

  EXPECT_EQ(child->parent(), parent);
  ASSERT_EQ(parent->children().size(), 1u);
  // The local placement is zeroed instead of the world placement being kept, so the child lands on
  // its parent at (3, 4). Its own 45 degrees are dropped, leaving the parent's 30 and not 75.
  EXPECT_EQ(child->transform.localPosition, (eng::Vec3{0, 0, 0}));
  EXPECT_EQ(child->transform.localRotation, 0.0f);
  EXPECT_EQ(child->transform.localScale, (eng::Vec3{2, 2, 1})) << "scale is not part of the reset";
  EXPECT_NEAR(child->transform.position().x, 3, 1e-5);
  EXPECT_NEAR(child->transform.position().y, 4, 1e-5);
  EXPECT_NEAR(child->transform.rotation(), 30, 1e-4);

  eng::GameObject* other = scene.CreateObject("other");
  other->transform.localPosition = {9, 9, 0};
  HelpUtil::SetParent(*child, *other);
  EXPECT_EQ(child->parent(), other);
  // Moving to a new parent must also take the child off the old one's list.
  EXPECT_TRUE(parent->children().empty());
}

TEST(HelpUtilLog, WritesAnInfoLine) {
  eng::LogCapture capture;
  HelpUtil::Log("hello ring");
  ASSERT_EQ(capture.Lines().size(), 1u);
  EXPECT_EQ(capture.Lines()[0].level, eng::LogLevel::Info);
  EXPECT_EQ(capture.Lines()[0].text, "hello ring");
}

// Sums held within the int range, and count-ups that end on their target however large it is
// (a float count stops short of odd targets past 2^24).
TEST(HelpUtilCounts, SumsSaturateAndCountUpsEndOnTheTarget) {
  constexpr int kMax = std::numeric_limits<int>::max(), kMin = std::numeric_limits<int>::min();
  // Sums outside the int range stop at its end. The last row has operands at both ends, but their
  // true sum of -1 fits and must come back unclamped.
  struct Sum {
    int a, b, expected;
  } sums[] = {{2, 3, 5}, {kMax, 1, kMax}, {kMax, kMax, kMax}, {kMin, -1, kMin}, {kMax, kMin, -1}};
  for (const auto& c : sums) EXPECT_EQ(HelpUtil::AddSaturated(c.a, c.b), c.expected) << c.a << " + " << c.b;

  // Halfway from 1 to 1430 is 715.5, which is cut to 715. The target 2^25 + 1 has no exact float
  // and would come back one too low, and the largest int would round up to 2^31, outside the
  // range. Progress beyond 0..1 is held at the nearer end.
  struct Count {
    int from, to;
    float progress;
    int expected;
  } counts[] = {
      {1, 1430, 0, 1},
      {1, 1430, 0.5f, 715},
      {1, 1430, 1, 1430},
      {1, (1 << 25) + 1, 1, (1 << 25) + 1},
      {kMax - 300, kMax, 1, kMax},
      {kMax - 300, kMax, 0, kMax - 300},
      {1, 100, 1.5f, 100},
      {1, 100, -1, 1},
  };
  for (const auto& c : counts)
    EXPECT_EQ(HelpUtil::CountUpValue(c.from, c.to, c.progress), c.expected) << c.from << " to " << c.to << " at "
                                                                             << c.progress;
}

}  // namespace
