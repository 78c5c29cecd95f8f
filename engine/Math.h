#pragma once
// Small value types shared by the engine and the game: vectors, colours and a 2D affine transform.
#include <cmath>
#include <limits>

namespace eng {

constexpr float kPi = 3.14159265358979323846f;
constexpr float kDeg2Rad = kPi / 180.0f;
constexpr float kRad2Deg = 180.0f / kPi;

// The sine, cosine and arc functions that play uses, the game's own: worked out in double with
// only the operations IEEE 754 rounds exactly (+, -, *, /, sqrt), then rounded once to float, so
// every C library and processor gives the same bits (the C libraries' own sinf and atan2f differ
// in the last bit from one library to another) and the result is the float nearest the true value.
namespace detail {

// Sine and cosine of r, |r| <= pi/4: their Taylor series, cut where the next term is below 1e-17.
inline double SinNear0(double r) {
  const double r2 = r * r;
  return r + r * r2 * (-1.0 / 6 + r2 * (1.0 / 120 + r2 * (-1.0 / 5040 + r2 * (1.0 / 362880 +
         r2 * (-1.0 / 39916800 + r2 * (1.0 / 6227020800.0 + r2 * (-1.0 / 1307674368000.0)))))));
}
inline double CosNear0(double r) {
  const double r2 = r * r;
  return 1 + r2 * (-0.5 + r2 * (1.0 / 24 + r2 * (-1.0 / 720 + r2 * (1.0 / 40320 + r2 * (-1.0 / 3628800 +
         r2 * (1.0 / 479001600 + r2 * (-1.0 / 87178291200.0 + r2 * (1.0 / 20922789888000.0))))))));
}

// The first 320 bits of the fraction of 2/pi, most significant first.
inline constexpr unsigned long long kTwoOverPiBits[] = {0xA2F9836E4E441529ull, 0xFC2757D1F534DDC0ull,
                                                        0xDB6295993C439041ull, 0xFE5163ABDEBBC561ull,
                                                        0xB7246E3A424DD2E0ull, 0, 0};

// The quarter turns of a float x of 2^20 and more, where q * pi/2 no longer fits a double: x is
// m * 2^e with m an integer of 24 bits, and of 2/pi only the 128 bits after the first e - 2 give
// the quarter turn modulo 4 and its fraction (the bits before make whole turns of m * 2^e), so
// m times them, worked out exactly in 128 bits, holds both.
__extension__ typedef unsigned __int128 Uint128;  // gcc's and clang's own, on every target the game builds for

inline int QuarterTurnsLarge(double x, double& r) {
  int e = 0;
  const double m = std::frexp(x < 0 ? -x : x, &e);
  const unsigned long long mant = static_cast<unsigned long long>(std::ldexp(m, 24));
  e -= 24;  // x is mant * 2^e, e >= -4
  // The 128 bits of 2/pi from the (e - 1)-th on (bits before the first are the integer part: 0).
  const int from = e - 2;  // zero-based place of the first of them
  Uint128 bits = 0;
  if (from >= 0) {
    const int w = from / 64, b = from % 64;
    const unsigned long long a = kTwoOverPiBits[w], c = kTwoOverPiBits[w + 1], d = kTwoOverPiBits[w + 2];
    const unsigned long long hi = b ? (a << b) | (c >> (64 - b)) : a;
    const unsigned long long lo = b ? (c << b) | (d >> (64 - b)) : c;
    bits = (static_cast<Uint128>(hi) << 64) | lo;
  } else {
    bits = ((static_cast<Uint128>(kTwoOverPiBits[0]) << 64) | kTwoOverPiBits[1]) >> -from;
  }
  // x * 2/pi modulo 4 is this product over 2^126: the quarter turn in its top two bits.
  const Uint128 turns = bits * mant;
  int q = static_cast<int>(turns >> 126);
  const Uint128 frac = turns << 2;
  // The fraction taken from -1/2 to 1/2 of a quarter turn (from 1/2 on it belongs to the next).
  const long long fracHi = static_cast<long long>(static_cast<unsigned long long>(frac >> 64));
  const unsigned long long fracLo = static_cast<unsigned long long>(frac);
  if (fracHi < 0) ++q;
  constexpr double kHalfPi = 1.57079632679489661923;
  r = (std::ldexp(static_cast<double>(fracHi), -64) + std::ldexp(static_cast<double>(fracLo), -128)) * kHalfPi;
  if (x < 0) {
    r = -r;
    q = -q;
  }
  return q & 3;
}

// x = q * pi/2 + r with |r| <= pi/4; the quarter turn q modulo 4. pi/2 in a 33-bit head, so that
// q * head is exact for the angles below 2^20, and its tail.
inline int QuarterTurns(double x, double& r) {
  if (x >= 0x1p20 || x <= -0x1p20) return QuarterTurnsLarge(x, r);
  constexpr double kTwoOverPi = 0.63661977236758134308;
  constexpr double kHalfPiHead = 1.57079632673412561417e+00;
  constexpr double kHalfPiTail = 6.07710050650619224932e-11;
  const double q = std::nearbyint(x * kTwoOverPi);
  r = (x - q * kHalfPiHead) - q * kHalfPiTail;
  return static_cast<int>(static_cast<long long>(q) & 3);
}

// atan(t) for 0 <= t <= 1: moved below tan(15 degrees) by atan(t) = 30 degrees + atan((t*sqrt3 - 1)
// / (t + sqrt3)), then its series.
inline double AtanUnit(double t) {
  constexpr double kPi6 = 0.52359877559829887308;
  constexpr double kSqrt3 = 1.7320508075688772935;
  constexpr double kTan15 = 0.26794919243112270647;
  double base = 0;
  if (t > kTan15) {
    t = (t * kSqrt3 - 1) / (t + kSqrt3);
    base = kPi6;
  }
  const double t2 = t * t;
  double sum = 0;
  for (int k = 12; k >= 1; --k) sum = (k % 2 ? -1.0 : 1.0) / (2 * k + 1) + t2 * sum;
  return base + t + t * t2 * sum;
}

inline double Atan2(double y, double x) {
  constexpr double kPi = 3.14159265358979323846, kHalfPi = 1.57079632679489661923;
  const double ay = y < 0 ? -y : y, ax = x < 0 ? -x : x;
  double a = 0;
  if (ay == 0 && ax == 0) a = 0;
  else if (std::isinf(ay) && std::isinf(ax)) a = kHalfPi / 2;
  else if (ay <= ax) a = AtanUnit(ay / ax);
  else a = kHalfPi - AtanUnit(ax / ay);
  if (std::signbit(x)) a = kPi - a;
  return std::signbit(y) ? -a : a;
}

}  // namespace detail

// sin and cos of an angle in radians; NaN for infinity and NaN, as std::sin (NaNs here are always
// the positive quiet NaN: processors differ in the sign of the NaN they make).
inline float Sin(float x) {
  if (x == 0) return x;
  if (!std::isfinite(x)) return std::numeric_limits<float>::quiet_NaN();
  double r = 0;
  const int q = detail::QuarterTurns(x, r);
  const double v = (q & 1) ? detail::CosNear0(r) : detail::SinNear0(r);
  return static_cast<float>((q & 2) ? -v : v);
}
inline float Cos(float x) {
  if (!std::isfinite(x)) return std::numeric_limits<float>::quiet_NaN();
  double r = 0;
  const int q = detail::QuarterTurns(x, r);
  const double v = (q & 1) ? detail::SinNear0(r) : detail::CosNear0(r);
  return static_cast<float>(((q + 1) & 2) ? -v : v);
}
// The angle of (x, y) in radians, -pi..pi, with std::atan2's signs of zero; NaN in, NaN out.
inline float Atan2(float y, float x) {
  if (std::isnan(x) || std::isnan(y)) return std::numeric_limits<float>::quiet_NaN();
  return static_cast<float>(detail::Atan2(y, x));
}
// asin for -1..1 (NaN outside, as std::asin).
inline float Asin(float s) {
  if (!(s >= -1 && s <= 1)) return std::numeric_limits<float>::quiet_NaN();
  const double d = s;
  return static_cast<float>(detail::Atan2(d, std::sqrt((1 - d) * (1 + d))));
}

struct Vec2 {
  float x = 0, y = 0;
  constexpr Vec2() = default;
  constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
  constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
  constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
  constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
  constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
  constexpr Vec2 operator-() const { return {-x, -y}; }
  Vec2& operator+=(Vec2 o) { x += o.x; y += o.y; return *this; }
  Vec2& operator-=(Vec2 o) { x -= o.x; y -= o.y; return *this; }
  constexpr bool operator==(const Vec2&) const = default;
  float Length() const { return std::sqrt(x * x + y * y); }
  constexpr float Dot(Vec2 o) const { return x * o.x + y * o.y; }
  constexpr float Cross(Vec2 o) const { return x * o.y - y * o.x; }
  Vec2 Normalized() const { float l = Length(); return l > 0 ? Vec2{x / l, y / l} : Vec2{}; }
};

struct Vec3 {
  float x = 0, y = 0, z = 0;
  constexpr Vec3() = default;
  constexpr Vec3(float x_, float y_, float z_ = 0) : x(x_), y(y_), z(z_) {}
  constexpr Vec3(Vec2 v) : x(v.x), y(v.y), z(0) {}
  constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
  constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
  constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
  constexpr Vec3 operator-() const { return {-x, -y, -z}; }
  Vec3& operator+=(Vec3 o) { x += o.x; y += o.y; z += o.z; return *this; }
  constexpr bool operator==(const Vec3&) const = default;
  float Length() const { return std::sqrt(x * x + y * y + z * z); }
  Vec3 Normalized() const { float l = Length(); return l > 0 ? Vec3{x / l, y / l, z / l} : Vec3{}; }
  constexpr Vec2 xy() const { return {x, y}; }
};

// RGBA with float channels 0..1.
struct Color {
  float r = 0, g = 0, b = 0, a = 1;
  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
  constexpr bool operator==(const Color&) const = default;
  static constexpr Color White() { return {1, 1, 1, 1}; }
  static constexpr Color Black() { return {0, 0, 0, 1}; }
  static constexpr Color Clear() { return {0, 0, 0, 0}; }
  // 0xRRGGBB, alpha 1.
  static constexpr Color Hex(unsigned rgb, float a = 1) {
    return {((rgb >> 16) & 0xFF) / 255.0f, ((rgb >> 8) & 0xFF) / 255.0f, (rgb & 0xFF) / 255.0f, a};
  }
};

inline Color Lerp(Color a, Color b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
inline float Lerp(float a, float b, float t) { return a + (b - a) * t; }
inline Vec3 Lerp(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }
inline float Clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }
// Channel by channel: a colour tinted by another.
inline Color Mul(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

// 2D affine map: p' = [a c; b d] p + (tx, ty). The play plane and the interface are both flat.
struct Affine2 {
  float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
  static Affine2 TRS(Vec2 t, float rotDeg, Vec2 s) {
    float cs = Cos(rotDeg * kDeg2Rad), sn = Sin(rotDeg * kDeg2Rad);
    return {cs * s.x, sn * s.x, -sn * s.y, cs * s.y, t.x, t.y};
  }
  Affine2 operator*(const Affine2& o) const {
    return {a * o.a + c * o.b, b * o.a + d * o.b, a * o.c + c * o.d, b * o.c + d * o.d,
            a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
  }
  Vec2 Apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  Vec2 ApplyVector(Vec2 v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }
  Affine2 Inverse() const {
    float det = a * d - b * c;
    if (det == 0) return {};
    float ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
    return {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
  }
  Vec2 Translation() const { return {tx, ty}; }
  float RotationDeg() const { return Atan2(b, a) * kRad2Deg; }
  Vec2 Scale() const { return {std::sqrt(a * a + b * b), std::sqrt(c * c + d * d)}; }
  float Det() const { return a * d - b * c; }  // negative when the map mirrors
  // The length one unit becomes on average (the square root of the area scale).
  float UniformScale() const { return std::sqrt(std::fabs(Det())); }
  // How wide a band of width 1 running along `along` (a direction before the map) becomes: the
  // area scale over the length scale along the band. 0 when the map squashes that direction.
  float WidthAcross(Vec2 along) const {
    const Vec2 v = ApplyVector(along);
    const float len = std::sqrt(v.x * v.x + v.y * v.y);
    const float alongLen = std::sqrt(along.x * along.x + along.y * along.y);
    return len > 0 ? std::fabs(Det()) * alongLen / len : 0.0f;
  }
};

}  // namespace eng
