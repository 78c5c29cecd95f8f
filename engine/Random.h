#pragma once
// Seedable random numbers with the engine's conventions: integers in a half-open range,
// reals in a closed range. The generator is our own (xoshiro256**) so a seed gives the same
// sequence on every machine and standard library.
#include <cstdint>

namespace eng {

class Random {
 public:
  explicit Random(uint64_t seed = 1) { Seed(seed); }
  void Seed(uint64_t seed);
  uint64_t NextU64();
  // An integer in [minInclusive, maxExclusive); minInclusive when the range is empty.
  int RangeInt(int minInclusive, int maxExclusive);
  // A real in [minInclusive, maxInclusive].
  float RangeFloat(float minInclusive, float maxInclusive);
  // A real in [0, 1].
  float Value();

  // The engine-wide generator that game code draws from.
  static Random& Global();
  static void SeedGlobal(uint64_t seed) { Global().Seed(seed); }
  static int Range(int minInclusive, int maxExclusive) { return Global().RangeInt(minInclusive, maxExclusive); }
  static float Range(float minInclusive, float maxInclusive) {
    return Global().RangeFloat(minInclusive, maxInclusive);
  }
  static float value() { return Global().Value(); }

 private:
  uint64_t s_[4];
};

}  // namespace eng
