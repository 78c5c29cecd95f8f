#pragma once
// A fingerprint of a play: everything that decides what happens next and what the player has won.
// Two runs with the same seed, clock and input give equal digests frame for frame; the text form
// says where two runs part.
#include <cstdint>
#include <string>

namespace ringsip {

struct PlayField;

// One line per part: time, profile, player line and straw, stage, rings, arcs, pickups, rewards,
// random state. Reals are written exactly (hexadecimal floating point).
std::string DescribePlay(const PlayField& field);
// The part of DescribePlay that a kept replay reproduces wherever it plays: the player line and
// straw, the stage, the rings and arcs the stage uses, pickups and the play stream; not the time
// since the program started, the profile or the rewards (a playback credits nothing).
std::string DescribeRunPlay(const PlayField& field);
uint64_t DigestRunPlay(const PlayField& field);
// A 64-bit hash (FNV-1a) of DescribePlay.
uint64_t DigestPlay(const PlayField& field);
uint64_t DigestText(const std::string& text);

// The first line where two descriptions differ, as "expected | actual"; empty when they are equal.
std::string FirstDifference(const std::string& expected, const std::string& actual);

}  // namespace ringsip
