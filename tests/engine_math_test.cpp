// The game's own sine, cosine and arc functions: the float nearest the true value (checked
// against long double over the angles a game meets), with the C library's answers at the special
// values and signs of zero.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

#include "engine/Math.h"

namespace {

// Rounded once from long double: the float nearest the true value.
float Nearest(long double v) { return static_cast<float>(v); }

// Equal with the same sign of zero; any NaN matches any NaN.
bool SameBits(float a, float b) {
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
  return std::signbit(a) == std::signbit(b) && a == b;
}

TEST(EngineMath, SinCosAtan2AndAsinGiveTheNearestFloatOverTheAnglesOfPlay) {
  std::mt19937 gen(20240601);
  // Degrees as play turns them (several turns either way, in radians), and coordinates of the field.
  std::uniform_real_distribution<float> degrees(-2000.0f, 2000.0f);
  std::uniform_real_distribution<float> coord(-1000.0f, 1000.0f);
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
  int sinOff = 0, cosOff = 0, atanOff = 0, asinOff = 0;
  for (int i = 0; i < 200000; ++i) {
    const float x = degrees(gen) * eng::kDeg2Rad;
    sinOff += eng::Sin(x) != Nearest(sinl(x));
    cosOff += eng::Cos(x) != Nearest(cosl(x));
    const float y = coord(gen), z = coord(gen);
    atanOff += eng::Atan2(y, z) != Nearest(atan2l(y, z));
    const float s = unit(gen);
    asinOff += eng::Asin(s) != Nearest(asinl(s));
  }
  EXPECT_EQ(sinOff, 0);
  EXPECT_EQ(cosOff, 0);
  EXPECT_EQ(atanOff, 0);
  EXPECT_EQ(asinOff, 0);
}

TEST(EngineMath, SpecialValuesAndSignsAreTheCLibrarysOwn) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* what;
    float got, want;
  };
  const Case cases[] = {
      {"sin +0", eng::Sin(0.0f), 0.0f},
      {"sin -0", eng::Sin(-0.0f), -0.0f},
      {"cos 0", eng::Cos(0.0f), 1.0f},
      {"sin inf", eng::Sin(inf), nan},
      {"cos -inf", eng::Cos(-inf), nan},
      {"sin nan", eng::Sin(nan), nan},
      {"sin pi/2", eng::Sin(eng::kPi / 2), 1.0f},
      {"cos pi", eng::Cos(eng::kPi), -1.0f},
      {"sin tiny", eng::Sin(1e-30f), 1e-30f},
      {"atan2 +0 +0", eng::Atan2(0.0f, 0.0f), 0.0f},
      {"atan2 -0 +0", eng::Atan2(-0.0f, 0.0f), -0.0f},
      {"atan2 +0 -0", eng::Atan2(0.0f, -0.0f), std::atan2(0.0f, -0.0f)},
      {"atan2 -0 -0", eng::Atan2(-0.0f, -0.0f), std::atan2(-0.0f, -0.0f)},
      {"atan2 +0 -1", eng::Atan2(0.0f, -1.0f), std::atan2(0.0f, -1.0f)},
      {"atan2 -1 0", eng::Atan2(-1.0f, 0.0f), std::atan2(-1.0f, 0.0f)},
      {"atan2 inf inf", eng::Atan2(inf, inf), std::atan2(inf, inf)},
      {"atan2 -inf -inf", eng::Atan2(-inf, -inf), std::atan2(-inf, -inf)},
      {"atan2 1 inf", eng::Atan2(1.0f, inf), 0.0f},
      {"atan2 nan 1", eng::Atan2(nan, 1.0f), nan},
      {"asin 1", eng::Asin(1.0f), std::asin(1.0f)},
      {"asin -1", eng::Asin(-1.0f), std::asin(-1.0f)},
      {"asin -0", eng::Asin(-0.0f), -0.0f},
      {"asin 1.5", eng::Asin(1.5f), nan},
  };
  for (const Case& c : cases) EXPECT_TRUE(SameBits(c.got, c.want)) << c.what << ": " << c.got << ", want " << c.want;
}

TEST(EngineMath, QuarterTurnsLandOnTheRightQuadrant) {
  // Angles just either side of each quarter turn, several turns out, where the reduction picks
  // the quadrant.
  for (int k = -40; k <= 40; ++k) {
    for (float nudge : {-1e-3f, 1e-3f}) {
      const float x = static_cast<float>(k) * (eng::kPi / 2) + nudge;
      SCOPED_TRACE(x);
      EXPECT_EQ(eng::Sin(x), Nearest(sinl(x)));
      EXPECT_EQ(eng::Cos(x), Nearest(cosl(x)));
    }
  }
}

TEST(EngineMath, AnglesFarBeyondPlayStillGiveTheNearestFloat) {
  // A value read from outside (a replay's turn, a hand-made save) can be any float: where a
  // quarter turn no longer fits a double, at the largest floats and either side of 2^20.
  const float big = std::numeric_limits<float>::max();
  for (float x : {0x1p20f, std::nextafter(0x1p20f, 0.0f), 1e6f, 3e9f, 1e12f, 1e17f, 1e19f, 4.6e32f, big}) {
    for (float signed_x : {x, -x}) {
      SCOPED_TRACE(signed_x);
      EXPECT_EQ(eng::Sin(signed_x), Nearest(sinl(signed_x)));
      EXPECT_EQ(eng::Cos(signed_x), Nearest(cosl(signed_x)));
    }
  }
  std::mt19937 gen(7);
  std::uniform_real_distribution<float> mantissa(1.0f, 2.0f);
  std::uniform_int_distribution<int> exponent(20, 127);
  int off = 0;
  for (int i = 0; i < 20000; ++i) {
    const float x = std::ldexp(mantissa(gen), exponent(gen)) * (i % 2 ? -1.0f : 1.0f);
    off += eng::Sin(x) != Nearest(sinl(x));
    off += eng::Cos(x) != Nearest(cosl(x));
  }
  EXPECT_EQ(off, 0);
}

}  // namespace
