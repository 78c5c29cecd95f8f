// The seedable generator: repeatable sequences, integer ranges half-open, real ranges closed.
#include <gtest/gtest.h>

#include <array>
#include <cfloat>
#include <climits>
#include <cstdint>
#include <set>
#include <vector>

#include "engine/Random.h"

namespace {

// The state whose next NextU64() is `out`: the output is rotl(s1 * 5, 7) * 9, and 5 and 9 are
// invertible modulo 2^64.
uint64_t InverseOdd(uint64_t a) {
  uint64_t x = a;  // Newton's iteration doubles the correct low bits each step
  for (int i = 0; i < 6; ++i) x *= 2 - a * x;
  return x;
}
std::array<uint64_t, 4> StateGiving(uint64_t out) {
  uint64_t x = out * InverseOdd(9);
  x = (x >> 7) | (x << 57);  // rotate right by 7
  return {0x1234, x * InverseOdd(5), 0, 0};
}

TEST(Random, TheSameSeedGivesTheSameSequenceAndAnotherSeedAnother) {
  eng::Random a(42), b(42), c(43);
  std::vector<uint64_t> sa, sb, sc;
  for (int i = 0; i < 64; ++i) {
    sa.push_back(a.NextU64());
    sb.push_back(b.NextU64());
    sc.push_back(c.NextU64());
  }
  EXPECT_EQ(sa, sb);
  EXPECT_NE(sa, sc);

  // Mixed draws replay too, through a reseed and through a saved state.
  auto draws = [](eng::Random& r) {
    std::vector<double> v;
    for (int i = 0; i < 50; ++i) {
      v.push_back(r.RangeInt(-3, 17));
      v.push_back(r.RangeFloat(0.5f, 2.5f));
      v.push_back(r.Value());
    }
    return v;
  };
  a.Seed(7);
  auto first = draws(a);
  a.Seed(7);
  EXPECT_EQ(draws(a), first);
  auto saved = a.State();
  auto next = draws(a);
  b.SetState(saved);
  EXPECT_EQ(draws(b), next);

  eng::Random::SeedPlay(99);
  int g1 = eng::Random::Range(0, 1000);
  eng::Random::SeedPlay(99);
  EXPECT_EQ(eng::Random::Range(0, 1000), g1);
}

TEST(Random, TheKnownFirstOutputsOfASeedNeverChange) {
  // Saved replays depend on these.
  eng::Random r(1);
  EXPECT_EQ(r.NextU64(), 0xb3f2af6d0fc710c5ull);
  EXPECT_EQ(r.NextU64(), 0x853b559647364ceaull);
}

TEST(Random, AnAllZeroStateIsReplaced) {
  eng::Random r;
  r.SetState({0, 0, 0, 0});
  std::set<uint64_t> seen;
  for (int i = 0; i < 8; ++i) seen.insert(r.NextU64());
  EXPECT_GT(seen.size(), 1u);
}

struct IntRange {
  int lo, hi;
};

TEST(Random, IntegerRangesAreHalfOpenAndAnEmptyRangeGivesItsMinimum) {
  const IntRange cases[] = {{0, 10}, {-5, 5}, {3, 4}, {0, 2}, {INT_MIN, INT_MAX}, {INT_MAX - 3, INT_MAX}};
  eng::Random r(5);
  for (const IntRange& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.lo << ".." << c.hi);
    std::set<int> seen;
    for (int i = 0; i < 20000; ++i) {
      int v = r.RangeInt(c.lo, c.hi);
      ASSERT_GE(v, c.lo);
      ASSERT_LT(v, c.hi);
      seen.insert(v);
    }
    const int64_t span = static_cast<int64_t>(c.hi) - c.lo;
    if (span <= 16) {
      EXPECT_EQ(static_cast<int64_t>(seen.size()), span);  // every value comes out
    }
  }
  for (const IntRange& empty : {IntRange{5, 5}, IntRange{7, 2}, IntRange{INT_MAX, INT_MIN}}) {
    for (int i = 0; i < 10; ++i) EXPECT_EQ(r.RangeInt(empty.lo, empty.hi), empty.lo);
  }
  // The same seed and state give the same integers for the wide range.
  eng::Random a(11), b(11);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(a.RangeInt(INT_MIN, INT_MAX), b.RangeInt(INT_MIN, INT_MAX));
}

struct FloatRange {
  float lo, hi;
};

TEST(Random, RealRangesAreClosedAndNeverLeaveTheirBounds) {
  const FloatRange cases[] = {
      {0, 1},
      {0.1f, 0.7f},
      {-2477.65918f, 49.1666946f},      // min + (max - min) * 1 overshoots max in float
      {-43.4336929f, 6.81589063e-06f},  // by far
      {-FLT_MAX, FLT_MAX},              // max - min overflows float
      {2.5f, 2.5f},
      {9.0f, -1.0f},  // either order
  };
  for (const FloatRange& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.lo << ".." << c.hi);
    const float a = std::min(c.lo, c.hi), b = std::max(c.lo, c.hi);
    eng::Random r(3);
    for (int i = 0; i < 20000; ++i) {
      float v = r.RangeFloat(c.lo, c.hi);
      ASSERT_GE(v, a);
      ASSERT_LE(v, b);
    }
    // Both ends come out for the extreme draws.
    r.SetState(StateGiving(0));
    EXPECT_EQ(r.RangeFloat(c.lo, c.hi), c.lo);
    r.SetState(StateGiving(~0ull));
    EXPECT_EQ(r.RangeFloat(c.lo, c.hi), c.hi);
  }
  eng::Random r;
  r.SetState(StateGiving(0));
  EXPECT_EQ(r.Value(), 0.0f);
  r.SetState(StateGiving(~0ull));
  EXPECT_EQ(r.Value(), 1.0f);
}

TEST(Random, RealValuesSpreadOverTheWholeRange) {
  eng::Random r(8);
  int buckets[10] = {};
  const int n = 100000;
  for (int i = 0; i < n; ++i) {
    float v = r.Value();
    ++buckets[std::min(9, static_cast<int>(v * 10))];
  }
  for (int b : buckets) EXPECT_NEAR(b, n / 10, n / 100);  // within 10% of even
}

}  // namespace
