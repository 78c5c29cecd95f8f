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

  // The stream of play: every draw that decides what happens in play. It is seeded at start and
  // nothing outside play draws from it: whatever else needs random numbers (saving, web
  // requests, answers of online services) keeps a generator of its own, so that a save or a
  // login never shifts later play.
  static Random& Play();
  static void SeedPlay(uint64_t seed) { Play().Seed(seed); }
  // Draws from the stream of play.
  static int Range(int minInclusive, int maxExclusive) { return Play().RangeInt(minInclusive, maxExclusive); }
  static float Range(float minInclusive, float maxInclusive) { return Play().RangeFloat(minInclusive, maxInclusive); }
  static float value() { return Play().Value(); }

 private:
  uint64_t s_[4];
};

}  // namespace eng
