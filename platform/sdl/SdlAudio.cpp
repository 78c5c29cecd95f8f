#include "platform/sdl/SdlAudio.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "engine/Log.h"

namespace ringsip::sdl {

namespace {
SdlAudio* g_active = nullptr;
constexpr float kRelease = 0.05f;  // gain regained per frame after a loud moment
constexpr int kWantedRate = 44100;
constexpr int kBufferFrames = 1024;

// The sound libraries SDL tries (ALSA above all) print their own complaints on stderr when there
// is no sound card; the one line the game logs says it instead.
class QuietStderr {
 public:
  QuietStderr() {
    std::fflush(stderr);
    saved_ = dup(STDERR_FILENO);
    int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved_ >= 0 && null >= 0) dup2(null, STDERR_FILENO);
    if (null >= 0) close(null);
  }
  ~QuietStderr() {
    std::fflush(stderr);
    if (saved_ >= 0) {
      dup2(saved_, STDERR_FILENO);
      close(saved_);
    }
  }
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int saved_ = -1;
};
}  // namespace

SdlAudio::~SdlAudio() { Close(); }

bool SdlAudio::Open() {
  if (open_) return true;
  int init;
  SDL_AudioSpec want{}, have{};
  want.freq = kWantedRate;
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = kBufferFrames;
  want.callback = &SdlAudio::Callback;
  want.userdata = this;
  {
    QuietStderr quiet;
    init = SDL_InitSubSystem(SDL_INIT_AUDIO);
    // Any rate and number of channels the device likes: the clips are converted to it once.
    if (init == 0)
      device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have,
                                    SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
  }
  if (init != 0) {
    eng::Log::Warning(std::string("ringsip: no audio device (") + SDL_GetError() + "); the game runs silent");
    return false;
  }
  subsystem_ = true;
  if (device_ == 0 || have.freq <= 0 || have.channels < 1 || have.format != AUDIO_F32SYS) {
    eng::Log::Warning(device_ == 0 ? std::string("ringsip: no audio device (") + SDL_GetError() + "); the game runs silent"
                                   : std::string("ringsip: the audio device has an unexpected format; the game runs silent"));
    if (device_) SDL_CloseAudioDevice(device_);
    device_ = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    subsystem_ = false;
    return false;
  }
  rate_ = have.freq;
  channels_ = have.channels;
  slots_.reserve(64);
  voices_.reserve(64);
  freeVoices_.reserve(64);
  plays_.reserve(64);
  starts_.reserve(64);
  voiceBySource_.reserve(128);
  open_ = true;
  gain_ = 1;
  finished_ = 0;
  g_active = this;
  eng::AudioSource::SetPlayListener(&SdlAudio::OnPlay, this);
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

void SdlAudio::Close() {
  if (!open_) return;
  // Closing waits for a callback under way; none runs after it.
  SDL_CloseAudioDevice(device_);
  device_ = 0;
  chunks_.clear();
  if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  subsystem_ = false;
  if (g_active == this) {
    g_active = nullptr;
    eng::AudioSource::SetPlayListener(nullptr, nullptr);
  }
  voiceBySource_.clear();
  slots_.clear();
  voices_.clear();
  freeVoices_.clear();
  plays_.clear();
  open_ = false;
}

void SdlAudio::OnPlay(const eng::AudioSource& source, void* user) {
  auto* self = static_cast<SdlAudio*>(user);
  if (self && self->open_) self->plays_.push_back(&source);
}

void SdlAudio::NotePlay(const eng::AudioSource& source) {
  if (g_active) OnPlay(source, g_active);
}

void SdlAudio::SetMasterVolume(float v) { master_ = std::clamp(v, 0.0f, 1.0f); }

float SdlAudio::TargetGain(float sumOfPeaks) { return sumOfPeaks > kCeiling ? kCeiling / sumOfPeaks : 1.0f; }

void SdlAudio::PauseDevice(bool paused) {
  if (device_) SDL_PauseAudioDevice(device_, paused ? 1 : 0);
}

const SdlAudio::Chunk* SdlAudio::ChunkFor(const eng::AudioClipRef& clip) {
  if (!clip || clip->samples.empty() || clip->sampleRate <= 0) return nullptr;
  if (auto it = chunks_.find(clip.get()); it != chunks_.end()) return it->second.get();
  auto c = std::make_unique<Chunk>();
  c->clip = clip;
  const std::vector<float>& in = clip->samples;
  const double step = static_cast<double>(clip->sampleRate) / rate_;
  const auto frames = static_cast<size_t>(std::ceil(static_cast<double>(in.size()) / step));
  c->pcm.resize(frames);
  float peak = 0;
  for (size_t i = 0; i < frames; ++i) {
    double pos = static_cast<double>(i) * step;
    auto k = static_cast<size_t>(pos);
    float frac = static_cast<float>(pos - static_cast<double>(k));
    float s0 = in[std::min(k, in.size() - 1)];
    float s1 = in[std::min(k + 1, in.size() - 1)];
    float v = std::clamp(s0 + (s1 - s0) * frac, -1.0f, 1.0f);
    peak = std::max(peak, std::fabs(v));
    c->pcm[i] = v;
  }
  c->peak = peak;
  const Chunk* out = c.get();
  chunks_.emplace(clip.get(), std::move(c));
  return out;
}

int SdlAudio::AcquireVoice() {
  if (!freeVoices_.empty()) {
    int v = freeVoices_.back();
    freeVoices_.pop_back();
    return v;
  }
  const int v = static_cast<int>(slots_.size());
  slots_.emplace_back();
  // The callback walks the voices: the list may only move while it is kept out.
  SDL_LockAudioDevice(device_);
  voices_.emplace_back();
  SDL_UnlockAudioDevice(device_);
  return v;
}

void SdlAudio::Halt(int voice) {
  Voice& v = voices_[static_cast<size_t>(voice)];
  if (v.chunk) ++finished_;
  v.chunk = nullptr;
  v.pos = 0;
}

int SdlAudio::voiceOf(const eng::AudioSource* source) const {
  auto it = voiceBySource_.find(source);
  return it == voiceBySource_.end() ? -1 : it->second;
}

bool SdlAudio::sounding(int voice) const {
  if (!open_ || voice < 0 || voice >= static_cast<int>(voices_.size())) return false;
  SDL_LockAudioDevice(device_);
  const bool on = voices_[static_cast<size_t>(voice)].chunk != nullptr;
  SDL_UnlockAudioDevice(device_);
  return on;
}

float SdlAudio::volumeOf(const eng::AudioSource* source) const {
  const int v = voiceOf(source);
  if (v < 0 || !open_) return -1;
  SDL_LockAudioDevice(device_);
  const float vol = voices_[static_cast<size_t>(v)].volume;
  SDL_UnlockAudioDevice(device_);
  return vol;
}

int SdlAudio::finished() const {
  if (!open_) return 0;
  SDL_LockAudioDevice(device_);
  const int n = finished_;
  SDL_UnlockAudioDevice(device_);
  return n;
}

void SdlAudio::Callback(void* user, Uint8* stream, int len) {
  auto* self = static_cast<SdlAudio*>(user);
  const int frames = len / static_cast<int>(sizeof(float)) / std::max(1, self->channels_);
  self->Mix(reinterpret_cast<float*>(stream), frames);
}

void SdlAudio::Mix(float* out, int frames) {
  const int ch = channels_;
  std::fill(out, out + static_cast<size_t>(frames) * static_cast<size_t>(ch), 0.0f);
  if (frames <= 0) return;
  const float perFrame = 1.0f / static_cast<float>(frames);
  for (Voice& v : voices_) {
    if (!v.chunk) {
      v.mixed = v.volume;
      continue;
    }
    const std::vector<float>& pcm = v.chunk->pcm;
    const size_t n = pcm.size();
    const float from = v.mixed, by = (v.volume - v.mixed) * perFrame;
    for (int i = 0; i < frames; ++i) {
      if (v.pos >= n) {
        if (!v.loop || n == 0) {
          v.chunk = nullptr;
          v.pos = 0;
          ++finished_;
          break;
        }
        v.pos = 0;
      }
      const float s = pcm[v.pos++] * (from + by * static_cast<float>(i + 1));
      float* frame = out + static_cast<size_t>(i) * static_cast<size_t>(ch);
      for (int c = 0; c < ch; ++c) frame[c] += s;
    }
    v.mixed = v.volume;
  }
  for (size_t i = 0, total = static_cast<size_t>(frames) * static_cast<size_t>(ch); i < total; ++i)
    out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

void SdlAudio::Update() {
  if (!open_) return;
  for (Slot& s : slots_) s.seen = false;

  // Which sources start, which stop; new voices for sources that start for the first time.
  starts_.clear();
  for (const eng::AudioSource* src : eng::AudioSource::All()) {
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
    const bool restarted = playing && slot.wasPlaying && !src->loop && src->time() + 1e-9 < slot.lastTime;
    if (playing && (asked || !slot.wasPlaying || restarted)) {
      const Chunk* chunk = ChunkFor(src->clip);
      slot.playing = chunk;
      starts_.push_back({voice, chunk, src->loop});
    } else if (!playing && slot.playing) {
      starts_.push_back({voice, nullptr, false});
      slot.playing = nullptr;
    }
    slot.wasPlaying = playing;
    slot.lastTime = src->time();
  }
  plays_.clear();

  SDL_LockAudioDevice(device_);
  // Starts and stops; a start on a sounding voice ends the old sound for the new one.
  for (const Start& st : starts_) {
    Halt(st.voice);
    Voice& v = voices_[static_cast<size_t>(st.voice)];
    v.chunk = st.chunk;
    v.loop = st.loop;
    v.pos = 0;
  }

  // Sources that are gone give their voice back.
  for (int i = 0; i < static_cast<int>(slots_.size()); ++i) {
    Slot& s = slots_[static_cast<size_t>(i)];
    if (!s.source || s.seen) continue;
    Halt(i);
    voiceBySource_.erase(s.source);
    s = Slot{};
    freeVoices_.push_back(i);
  }

  // The limiter looks at everything that will sound after this frame's starts.
  float sum = 0;
  for (size_t i = 0; i < slots_.size(); ++i) {
    const Slot& s = slots_[i];
    if (!s.source || !s.playing || !voices_[i].chunk) continue;
    sum += s.playing->peak * std::clamp(s.source->volume, 0.0f, 1.0f) * master_;
  }
  const float target = TargetGain(sum);
  gain_ = target < gain_ ? target : std::min(target, gain_ + kRelease);

  for (size_t i = 0; i < slots_.size(); ++i) {
    const Slot& s = slots_[i];
    Voice& v = voices_[i];
    v.volume = s.source ? std::clamp(s.source->volume, 0.0f, 1.0f) * master_ * gain_ : 0.0f;
    // A sound that starts comes in at its volume, not faded up from the last one's.
    for (const Start& st : starts_)
      if (st.voice == static_cast<int>(i) && st.chunk) v.mixed = v.volume;
  }
  SDL_UnlockAudioDevice(device_);
}

}  // namespace ringsip::sdl
