/*
 * Keeps a registry of the existing sources and moves each playing one through its clip. Play
 * rewinds and tells the listener; from then on the position advances either by game time in
 * LateUpdate or by the samples MixInto consumes. One global flag switches the LateUpdate path off,
 * so a back end that mixes does not count the time twice.
 */
#include "engine/Audio.h"

#include <algorithm>
#include <cmath>

#include "engine/Log.h"
#include "engine/Time.h"

namespace eng {

namespace {
// Never destroyed, so sources that outlive static destruction order still find it.
std::vector<AudioSource*>& Registry() {
  static auto* v = new std::vector<AudioSource*>();
  return *v;
}
AudioSource::PlayListener g_listener = nullptr;
void* g_listenerUser = nullptr;
bool g_mixerDriven = false;
}  // namespace

AudioSource::AudioSource() { Registry().push_back(this); }

// The registry holds raw pointers, so a source has to leave it before its memory goes.
AudioSource::~AudioSource() { std::erase(Registry(), this); }

const std::vector<AudioSource*>& AudioSource::All() { return Registry(); }

void AudioSource::SetPlayListener(PlayListener fn, void* user) {
  g_listener = fn;
  g_listenerUser = user;
}

void AudioSource::SetMixerDriven(bool on) { g_mixerDriven = on; }
bool AudioSource::MixerDriven() { return g_mixerDriven; }

void AudioSource::Awake() {
  if (playOnAwake) Play();
}

void AudioSource::OnDisable() { Stop(); }

void AudioSource::OnDestroy() { Stop(); }

void AudioSource::Play() {
  if (!isActiveAndEnabled()) {
    Log::Warning("Can not play a disabled audio source: " + gameObject().name);
    return;
  }
  position_ = 0;
  playing_ = clip && !clip->samples.empty() && clip->sampleRate > 0;
  if (playing_ && g_listener) g_listener(*this, g_listenerUser);
}

void AudioSource::Stop() {
  playing_ = false;
  position_ = 0;
}

void AudioSource::Advance(double seconds) {
  if (!playing_ || !clip) return;
  const double len = clip->length();
  position_ += seconds;
  if (position_ < len) return;
  if (loop && len > 0) {
    // The overshoot is kept: 2.5 s into a 2 s clip carries on from 0.5 s.
    position_ = std::fmod(position_, len);
  } else {
    Stop();
  }
}

void AudioSource::LateUpdate() {
  if (!g_mixerDriven) Advance(Time::deltaTime);
}

void AudioSource::MixInto(float* out, int frames, int rate) {
  if (!playing_ || !clip || !out || frames <= 0 || rate <= 0) return;
  const std::vector<float>& smp = clip->samples;
  const size_t n = smp.size();
  if (n == 0 || clip->sampleRate <= 0) {
    Stop();
    return;
  }
  const float vol = std::clamp(volume, 0.0f, 1.0f);
  // Clip samples per output frame: a 22050 Hz clip mixed at 44100 Hz steps by 0.5, so every other
  // output lies halfway between two samples.
  const double step = static_cast<double>(clip->sampleRate) / rate;
  const auto end = static_cast<double>(n);
  double pos = position_ * clip->sampleRate;
  for (int i = 0; i < frames; ++i) {
    if (pos >= end) {
      if (!loop) {
        Stop();
        return;
      }
      pos = std::fmod(pos, end);
    }
    const auto idx = static_cast<size_t>(pos);
    const auto frac = static_cast<float>(pos - static_cast<double>(idx));
    const float s0 = smp[idx];
    // After the last sample a looping clip blends towards its first, while any other holds its
    // value, which keeps the read inside the clip.
    const float s1 = idx + 1 < n ? smp[idx + 1] : (loop ? smp[0] : s0);
    out[i] += vol * (s0 + (s1 - s0) * frac);
    pos += step;
  }
  // The last step may pass the end after the test in the loop has run, so a finished clip stops
  // now instead of on the next call.
  if (pos >= end) {
    if (!loop) {
      Stop();
      return;
    }
    pos = std::fmod(pos, end);
  }
  position_ = pos / clip->sampleRate;
}

}  // namespace eng
