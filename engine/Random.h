#pragma once
// Seedable random numbers with the engine's conventions: integers in a half-open range,
// reals in a closed range. The generator is our own (xoshiro256**) so a seed gives the same
// sequence on every machine and standard library.
#include <array>
#include <cstdint>

namespace eng {

class Random {
 public:
  explicit Random(uint64_t seed = 1) { Seed(seed); }
  void Seed(uint64_t seed);
  uint64_t NextU64();
  // An integer in [minInclusive, maxExclusive); minInclusive when the range is empty.
  int RangeInt(int minInclusive, int maxExclusive);
  // A real in [minInclusive, maxInclusive] (the bounds may come in either order).
  float RangeFloat(float minInclusive, float maxInclusive);
  // A real in [0, 1].
  float Value();

  // The generator's whole state, to save and restore a sequence (replays). An all-zero state is
  // not a valid one and is replaced by the state of seed 0.
  std::array<uint64_t, 4> State() const { return {s_[0], s_[1], s_[2], s_[3]}; }
  void SetState(const std::array<uint64_t, 4>& state);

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
