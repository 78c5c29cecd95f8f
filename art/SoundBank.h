#pragma once
// The game's sixteen sound effects, synthesised at start-up: index 0 the button click, then the
// effects in the order of eSound (1 coin, 2 failure, 3 item, 4 jackpot, 5 level clear, 6 ring
// cleared, 7 bomb, 8 speed-up, 9 power-up, 10 stop-time, 11 the sip loop, 12 gem, 13 the press
// tick, 14 the contact knock, 15 the counter's chime).
#include <vector>

#include "engine/Audio.h"

namespace ringsip {

constexpr int kSoundCount = 16;
constexpr float kSoundPeak = 0.32f;  // every clip peaks here, so a few at once stay clear of clipping

std::vector<eng::AudioClipRef> MakeSoundBank(int sampleRate = 44100);

}  // namespace ringsip
