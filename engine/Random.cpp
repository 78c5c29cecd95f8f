#include "engine/Random.h"

#include <algorithm>

namespace eng {
namespace {
uint64_t SplitMix(uint64_t& x) {
  uint64_t z = (x += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}
inline uint64_t Rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
}  // namespace

void Random::Seed(uint64_t seed) {
  uint64_t x = seed;
  for (auto& s : s_) s = SplitMix(x);
}

uint64_t Random::NextU64() {
  const uint64_t result = Rotl(s_[1] * 5, 7) * 9;
  const uint64_t t = s_[1] << 17;
  s_[2] ^= s_[0];
  s_[3] ^= s_[1];
  s_[1] ^= s_[2];
  s_[0] ^= s_[3];
  s_[2] ^= t;
  s_[3] = Rotl(s_[3], 45);
  return result;
}

int Random::RangeInt(int minInclusive, int maxExclusive) {
  if (maxExclusive <= minInclusive) {
    NextU64();
    return minInclusive;
  }
  uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - minInclusive);
  uint64_t r = (NextU64() >> 32) * span >> 32;
  return static_cast<int>(minInclusive + static_cast<int64_t>(r));
}

float Random::Value() {
  // 24 random bits over 2^24 - 1 so that both 0 and 1 can come out.
  return static_cast<float>(NextU64() >> 40) / 16777215.0f;
}

float Random::RangeFloat(float minInclusive, float maxInclusive) {
  // In double so that a wide range does not overflow, then held inside the bounds: rounding of
  // min + (max - min) * 1 may land just past max in float.
  const double lo = minInclusive, hi = maxInclusive;
  const float r = static_cast<float>(lo + (hi - lo) * static_cast<double>(Value()));
  const float a = std::min(minInclusive, maxInclusive), b = std::max(minInclusive, maxInclusive);
  return std::clamp(r, a, b);
}

void Random::SetState(const std::array<uint64_t, 4>& state) {
  if ((state[0] | state[1] | state[2] | state[3]) == 0) {
    Seed(0);
    return;
  }
  for (int i = 0; i < 4; ++i) s_[i] = state[i];
}

Random& Random::Play() {
  static Random r(1);
  return r;
}

}  // namespace eng
