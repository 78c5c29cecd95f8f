#include "art/SoundBank.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <thread>

namespace ringsip {
namespace {

constexpr float kTau = 6.28318530718f;

float Note(int semitonesFromA4) { return 440.0f * std::pow(2.0f, static_cast<float>(semitonesFromA4) / 12.0f); }

struct Synth {
  int rate;
  std::vector<float> buf;
  uint32_t noise = 0x1234567u;

  explicit Synth(int r, float seconds) : rate(r), buf(static_cast<size_t>(seconds * static_cast<float>(r)), 0.0f) {}

  float Noise() {
    noise = noise * 1664525u + 1013904223u;
    return static_cast<float>(noise >> 8) / 8388608.0f - 1.0f;
  }
  static float Tri(float phase) {  // phase in cycles
    float p = phase - std::floor(phase);
    return p < 0.5f ? 4 * p - 1 : 3 - 4 * p;
  }
  // A tone with a quick attack and an exponential decay; `f1` != `f0` glides the pitch.
  void Tone(float start, float dur, float f0, float f1, float amp, float decay, float triMix = 0.3f,
            float attack = 0.006f) {
    size_t s0 = static_cast<size_t>(start * static_cast<float>(rate));
    size_t n = static_cast<size_t>(dur * static_cast<float>(rate));
    float phase = 0;
    for (size_t i = 0; i < n && s0 + i < buf.size(); ++i) {
      float t = static_cast<float>(i) / static_cast<float>(rate);
      float f = f0 + (f1 - f0) * (t / dur);
      phase += f / static_cast<float>(rate);
      float env = std::min(1.0f, t / attack) * std::exp(-t * decay);
      // a short release so no tone ends in a click
      float tail = std::min(1.0f, (dur - t) / 0.01f);
      float v = (1 - triMix) * std::sin(kTau * phase) + triMix * Tri(phase);
      buf[s0 + i] += amp * env * tail * v;
    }
  }
  // Noise through a one-pole low-pass; `cutoff` in Hz.
  void NoiseBurst(float start, float dur, float amp, float decay, float cutoff) {
    size_t s0 = static_cast<size_t>(start * static_cast<float>(rate));
    size_t n = static_cast<size_t>(dur * static_cast<float>(rate));
    float a = 1 - std::exp(-kTau * cutoff / static_cast<float>(rate));
    float y = 0;
    for (size_t i = 0; i < n && s0 + i < buf.size(); ++i) {
      float t = static_cast<float>(i) / static_cast<float>(rate);
      y += a * (Noise() - y);
      float env = std::min(1.0f, t / 0.004f) * std::exp(-t * decay) * std::min(1.0f, (dur - t) / 0.01f);
      buf[s0 + i] += amp * env * y;
    }
  }
  eng::AudioClipRef Finish(const char* name) {
    float peak = 0;
    for (float v : buf) peak = std::max(peak, std::fabs(v));
    if (peak > 0)
      for (float& v : buf) v *= kSoundPeak / peak;
    auto clip = std::make_shared<eng::AudioClip>();
    clip->name = name;
    clip->sampleRate = rate;
    clip->samples = std::move(buf);
    return clip;
  }
};

eng::AudioClipRef Click(int r) {
  Synth s(r, 0.06f);
  s.Tone(0, 0.06f, 1500, 1100, 1, 70, 0.2f, 0.002f);
  s.NoiseBurst(0, 0.02f, 0.25f, 200, 4000);
  return s.Finish("click");
}
eng::AudioClipRef Coin(int r) {
  Synth s(r, 0.32f);
  s.Tone(0, 0.1f, Note(14), Note(14), 0.8f, 18);   // B5
  s.Tone(0.07f, 0.25f, Note(19), Note(19), 1, 12);  // E6
  return s.Finish("cash_buy");
}
eng::AudioClipRef Failed(int r) {
  Synth s(r, 0.75f);
  s.Tone(0, 0.3f, Note(-2), Note(-2), 1, 5, 0.4f);  // G4
  s.Tone(0.24f, 0.5f, Note(-5), Note(-6), 1, 4, 0.4f);               // E4, sagging a little
  return s.Finish("failed");
}
eng::AudioClipRef ItemBuy(int r) {
  Synth s(r, 0.45f);
  const int notes[] = {7, 11, 14, 19};  // E5 G#5 B5 E6
  for (int i = 0; i < 4; ++i) s.Tone(0.055f * static_cast<float>(i), 0.22f, Note(notes[i]), Note(notes[i]), 0.8f, 14);
  return s.Finish("item_buy");
}
eng::AudioClipRef Jackpot(int r) {
  Synth s(r, 1.4f);
  const int notes[] = {3, 7, 10, 15};  // C5 E5 G5 C6
  for (int i = 0; i < 4; ++i) s.Tone(0.09f * static_cast<float>(i), 1.1f, Note(notes[i]), Note(notes[i]), 0.7f, 3);
  for (int i = 0; i < 8; ++i)
    s.Tone(0.45f + 0.07f * static_cast<float>(i), 0.2f, Note(22 + (i % 3) * 4), Note(22 + (i % 3) * 4), 0.25f, 16, 0.1f);
  return s.Finish("jackpot");
}
eng::AudioClipRef LevelClear(int r) {
  Synth s(r, 1.0f);
  s.Tone(0, 0.3f, Note(3), Note(3), 0.8f, 7);     // C5
  s.Tone(0.12f, 0.3f, Note(7), Note(7), 0.8f, 7);  // E5
  s.Tone(0.24f, 0.75f, Note(10), Note(10), 1, 3.5f);  // G5, held
  s.Tone(0.24f, 0.75f, Note(15), Note(15), 0.3f, 4);  // C6 shimmer above it
  return s.Finish("levelclear");
}
eng::AudioClipRef LineClear(int r) {
  Synth s(r, 0.4f);
  s.Tone(0, 0.25f, 420, 1250, 0.8f, 9, 0.2f);
  s.Tone(0.16f, 0.22f, Note(15), Note(15), 0.6f, 16);
  s.NoiseBurst(0, 0.2f, 0.2f, 14, 2500);
  return s.Finish("lineclear");
}
eng::AudioClipRef Bomb(int r) {
  Synth s(r, 0.6f);
  s.Tone(0, 0.55f, 120, 45, 1, 6, 0.1f, 0.003f);
  s.NoiseBurst(0, 0.5f, 0.7f, 8, 900);
  return s.Finish("use_bomb");
}
eng::AudioClipRef SpeedUp(int r) {
  Synth s(r, 0.35f);
  s.Tone(0, 0.32f, 300, 1500, 1, 5, 0.35f);
  return s.Finish("use_item_1");
}
eng::AudioClipRef PowerUp(int r) {
  Synth s(r, 0.5f);
  s.Tone(0, 0.45f, Note(-12), Note(-5), 0.8f, 4, 0.5f);
  s.Tone(0, 0.45f, Note(-5), Note(2), 0.6f, 4, 0.5f);
  return s.Finish("use_item_2");
}
eng::AudioClipRef StopTime(int r) {
  Synth s(r, 0.6f);
  s.Tone(0, 0.05f, 2000, 1800, 0.6f, 60, 0.1f, 0.001f);       // tick
  s.Tone(0.18f, 0.05f, 1500, 1350, 0.6f, 60, 0.1f, 0.001f);   // tock
  s.Tone(0.3f, 0.3f, 900, 300, 0.7f, 6, 0.3f);                // time winding down
  return s.Finish("use_item_3");
}
// The sip: filtered noise with a slow wobble, built so its end runs into its start seamlessly.
eng::AudioClipRef Vantrel(int r) {
  const float len = 2.0f;
  Synth s(r, len);
  const size_t n = s.buf.size();
  float y = 0, y2 = 0;
  for (size_t i = 0; i < n; ++i) {
    float t = static_cast<float>(i) / static_cast<float>(r);
    // cutoff wobbles twice per loop, so both ends meet at the same point of the wobble
    float cutoff = 700 + 350 * std::sin(kTau * t * 2 / len);
    float a = 1 - std::exp(-kTau * cutoff / static_cast<float>(r));
    y += a * (s.Noise() - y);
    y2 += a * (y - y2);
    float bubble = 0.5f + 0.5f * std::sin(kTau * t * 6 / len);
    s.buf[i] = y2 * (0.6f + 0.4f * bubble) + 0.08f * std::sin(kTau * 180 * t) * bubble;
  }
  // cross-fade the last 0.1 s into the first so the loop has no seam
  size_t fade = static_cast<size_t>(0.1f * static_cast<float>(r));
  for (size_t i = 0; i < fade; ++i) {
    float w = static_cast<float>(i) / static_cast<float>(fade);
    s.buf[i] = s.buf[i] * w + s.buf[n - fade + i] * (1 - w);
  }
  s.buf.resize(n - fade);
  return s.Finish("vantrel");
}
eng::AudioClipRef Gem(int r) {
  Synth s(r, 0.5f);
  s.Tone(0, 0.45f, Note(19), Note(19), 1, 8, 0.05f);    // E6
  s.Tone(0.0f, 0.4f, Note(26), Note(26), 0.45f, 10, 0.05f);  // B6
  s.Tone(0.06f, 0.3f, Note(31), Note(31), 0.25f, 14, 0.0f);  // E7 glint
  return s.Finish("gem_get");
}

// A press answered: a soft wooden tick, low and short, so that rapid taps never tire.
eng::AudioClipRef Press(int r) {
  Synth s(r, 0.07f);
  s.Tone(0, 0.07f, 820, 640, 1, 55, 0.15f, 0.003f);
  s.Tone(0, 0.05f, 410, 330, 0.5f, 60, 0.0f, 0.003f);
  return s.Finish("press");
}
// A failing contact: a round knock that sags, with a puff of dark noise under it.
eng::AudioClipRef Contact(int r) {
  Synth s(r, 0.26f);
  s.Tone(0, 0.24f, 330, 150, 1, 13, 0.25f, 0.003f);
  s.NoiseBurst(0, 0.09f, 0.35f, 40, 900);
  return s.Finish("contact");
}
// A reward reaching the counter: a small high chime, a fifth over the gem's note.
eng::AudioClipRef Count(int r) {
  Synth s(r, 0.14f);
  s.Tone(0, 0.14f, Note(26), Note(26), 1, 26, 0.05f, 0.003f);  // B6
  s.Tone(0, 0.1f, Note(14), Note(14), 0.35f, 30, 0.0f, 0.003f);  // B5 under it
  return s.Finish("count");
}

}  // namespace

std::vector<eng::AudioClipRef> MakeSoundBank(int r) {
  // Each clip is made on its own from its own noise seed, so they are made side by side (start-up
  // waits for the bank) and come out the same to the sample whichever thread makes which.
  using Maker = eng::AudioClipRef (*)(int);
  static constexpr Maker kMakers[kSoundCount] = {Click, Coin,    Failed,  ItemBuy,  Jackpot, LevelClear, LineClear,
                                                 Bomb,  SpeedUp, PowerUp, StopTime, Vantrel, Gem,
                                                 Press, Contact, Count};
  std::vector<eng::AudioClipRef> bank(kSoundCount);
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  const int helpers = static_cast<int>(std::min<unsigned>(cores, 4u)) - 1;
  std::atomic<int> next{0};
  auto work = [&] {
    for (int i = next++; i < kSoundCount; i = next++) bank[static_cast<size_t>(i)] = kMakers[i](r);
  };
  std::vector<std::thread> threads;
  for (int t = 0; t < helpers; ++t) threads.emplace_back(work);
  work();
  for (std::thread& t : threads) t.join();
  return bank;
}

}  // namespace ringsip
