/*
 * Each frame, compares every audio source with what was remembered of it in its slot and turns the
 * differences into start, halt and gain calls on the back end. Update collects starts first, then
 * frees the voices of vanished sources, works out the limiter gain, sets gains and only then
 * starts sounds. NotePlay and StartLoopsAgain merely leave marks that the next Update acts on. A
 * voice number is an index into `slots_`.
 */
#include "engine/AudioVoices.h"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {
constexpr float kRelease = 0.05f;  // gain regained per frame after a loud moment
constexpr size_t kRoom = 64;       // voices and plays a frame holds without growing
}  // namespace

void AudioVoices::NotePlay(const AudioSource& source) {
  if (plays_.capacity() < kRoom) plays_.reserve(kRoom);
  // Update only compares this pointer with the existing sources and never reads through it, so a
  // source may be destroyed in between.
  plays_.push_back(&source);
}

void AudioVoices::StartLoopsAgain() {
  for (Slot& s : slots_) {
    if (!s.source) continue;
    // One-shots keep `wasPlaying` set, so the next Update takes them for already started and
    // leaves them silent.
    s.playing = nullptr;
    if (s.source->loop) s.wasPlaying = false;  // seen as a new start
  }
}

void AudioVoices::Clear() {
  sounds_.clear();
  voiceBySource_.clear();
  slots_.clear();
  freeVoices_.clear();
  plays_.clear();
  starts_.clear();
  gain_ = 1;
}

void AudioVoices::SetMasterVolume(float v) { master_ = std::clamp(v, 0.0f, 1.0f); }

float AudioVoices::TargetGain(float sumOfPeaks) { return sumOfPeaks > kCeiling ? kCeiling / sumOfPeaks : 1.0f; }

int AudioVoices::voiceOf(const AudioSource* source) const {
  auto it = voiceBySource_.find(source);
  return it == voiceBySource_.end() ? -1 : it->second;
}

const AudioVoices::Sound* AudioVoices::SoundFor(const AudioClipRef& clip, VoiceOutput& out) {
  if (!clip || clip->samples.empty() || clip->sampleRate <= 0) return nullptr;
  auto it = sounds_.find(clip.get());
  if (it == sounds_.end()) {
    Sound s;
    s.clip = clip;
    for (float v : clip->samples) s.peak = std::max(s.peak, std::min(std::fabs(v), 1.0f));
    s.id = out.MakeSound(*clip);
    // A failed id of -1 is stored too, so the clip is not converted again at each start. Pointers
    // to map elements survive rehashing, so slots and starts can hold them until Clear.
    it = sounds_.emplace(clip.get(), std::move(s)).first;
  }
  return it->second.id >= 0 ? &it->second : nullptr;
}

int AudioVoices::AcquireVoice() {
  if (!freeVoices_.empty()) {
    int v = freeVoices_.back();
    freeVoices_.pop_back();
    return v;
  }
  if (slots_.capacity() < kRoom) {
    slots_.reserve(kRoom);
    freeVoices_.reserve(kRoom);
    starts_.reserve(kRoom);
    voiceBySource_.reserve(2 * kRoom);
  }
  slots_.emplace_back();
  return static_cast<int>(slots_.size()) - 1;
}

void AudioVoices::Update(VoiceOutput& out) {
  for (Slot& s : slots_) s.seen = false;

  // Which sources start, which stop; new voices for sources that start for the first time.
  starts_.clear();
  for (const AudioSource* src : AudioSource::All()) {
    auto it = voiceBySource_.find(src);
    const bool asked = std::find(plays_.begin(), plays_.end(), src) != plays_.end();
    if (it == voiceBySource_.end()) {
      if (!src->isPlaying()) continue;
      it = voiceBySource_.emplace(src, AcquireVoice()).first;
      slots_[static_cast<size_t>(it->second)] = Slot{src, nullptr, false, 0, false};
    }
    const int voice = it->second;
    Slot& slot = slots_[static_cast<size_t>(voice)];
    slot.seen = true;
    const bool playing = src->isPlaying();
    // A one-shot whose position went back was played again between two frames.
    const bool restarted = playing && slot.wasPlaying && !src->loop && src->time() + 1e-9 < slot.lastTime;
    if (playing && (asked || !slot.wasPlaying || restarted)) {
      const Sound* sound = SoundFor(src->clip, out);
      slot.playing = sound;
      if (sound) starts_.push_back({voice, sound, src->loop});
      // No Start will cut off the voice's earlier sound, so it is halted here.
      if (!sound) out.Halt(voice);
    } else if (!playing && slot.playing) {
      out.Halt(voice);
      slot.playing = nullptr;
    }
    slot.wasPlaying = playing;
    slot.lastTime = src->time();
  }
  plays_.clear();

  // Sources that are gone give their voice back.
  for (int v = 0; v < static_cast<int>(slots_.size()); ++v) {
    Slot& s = slots_[static_cast<size_t>(v)];
    if (!s.source || s.seen) continue;
    out.Halt(v);
    voiceBySource_.erase(s.source);
    s = Slot{};
    freeVoices_.push_back(v);
  }

  // The limiter looks at everything that will sound after this frame's starts.
  float sum = 0;
  for (int v = 0; v < static_cast<int>(slots_.size()); ++v) {
    const Slot& s = slots_[static_cast<size_t>(v)];
    if (!s.source || !s.playing) continue;
    bool starting = false;
    // Starting voices are counted by hand, since the back end hears of them only at the end of
    // Update.
    for (const Start& st : starts_) starting |= st.voice == v;
    if (!starting && !out.Sounding(v)) continue;
    sum += s.playing->peak * std::clamp(s.source->volume, 0.0f, 1.0f) * master_;
  }
  const float target = TargetGain(sum);
  // With peaks summing to 1.8 the gain drops at once to 0.9 / 1.8 = 0.5; after that it needs ten
  // quiet frames to return to 1.
  gain_ = target < gain_ ? target : std::min(target, gain_ + kRelease);

  for (int v = 0; v < static_cast<int>(slots_.size()); ++v) {
    const Slot& s = slots_[static_cast<size_t>(v)];
    if (s.source) out.SetGain(v, std::clamp(s.source->volume, 0.0f, 1.0f) * master_ * gain_);
  }
  // Started after the gains are set, so a new sound does not begin at its voice's old gain.
  for (const Start& st : starts_) out.Start(st.voice, st.sound->id, st.loop);
}

}  // namespace eng
