/*
 * Each frame Update turns the state of the game's audio sources into SDL_mixer calls. A source
 * that plays for the first time gets a channel, its clip is converted and cached by ChunkFor, and
 * the starts are collected first so that the limiter can count them before they sound. Slots are
 * indexed by channel number, and channelBySource_ maps back from source to channel. Between
 * updates, OnPlay only queues pointers in plays_. Everything but the volume setting waits for a
 * successful Open.
 */
#include "platform/sdl/SdlAudio.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "engine/Log.h"

namespace ringsip::sdl {

namespace {
// The instance opened last; NotePlay forwards to it, and Close clears it only if it still points
// to the closing instance.
SdlAudio* g_active = nullptr;
constexpr float kRelease = 0.05f;  // gain regained per frame after a loud moment
constexpr int kChannelStep = 16;

// The sound libraries SDL tries (ALSA above all) print their own complaints on stderr when there
// is no sound card; the one line the game logs says it instead.
class QuietStderr {
 public:
  // Works on the file descriptor, so output that bypasses this program's own logging is caught
  // too. The flush first sends buffered text to the real stderr; if dup fails, nothing is
  // redirected.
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
  int init, mixer = -1;
  {
    // The inner scope restores stderr before the warnings below are logged.
    QuietStderr quiet;
    init = SDL_InitSubSystem(SDL_INIT_AUDIO);
    if (init == 0) mixer = Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024);
  }
  if (init != 0) {
    eng::Log::Warning(std::string("ringsip: no audio device (") + SDL_GetError() + "); the game runs silent");
    return false;
  }
  subsystem_ = true;
  if (mixer != 0) {
    eng::Log::Warning(std::string("ringsip: no audio device (") + Mix_GetError() + "); the game runs silent");
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    subsystem_ = false;
    return false;
  }
  Uint16 format = 0;
  // The device may differ from the request, so rate_ and channels_ take the actual values, which
  // ChunkFor converts to. Samples are written as int16_t, hence the format check.
  if (!Mix_QuerySpec(&rate_, &format, &channels_) || format != AUDIO_S16SYS || channels_ < 1) {
    eng::Log::Warning("ringsip: the audio device has an unexpected format; the game runs silent");
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    subsystem_ = false;
    return false;
  }
  Mix_AllocateChannels(kChannelStep);
  slots_.reserve(64);
  freeChannels_.reserve(64);
  plays_.reserve(64);
  starts_.reserve(64);
  channelBySource_.reserve(128);
  open_ = true;
  gain_ = 1;
  g_active = this;
  eng::AudioSource::SetPlayListener(&SdlAudio::OnPlay, this);
  return true;
}

void SdlAudio::Close() {
  if (!open_) return;
  // Channels stop before their chunks are freed, and the chunks go before the mixer closes. The
  // sample memory belongs to each Chunk's pcm vector, so it must outlive the Mix_Chunk.
  Mix_HaltChannel(-1);
  for (auto& [clip, c] : chunks_)
    if (c->chunk) Mix_FreeChunk(c->chunk);
  chunks_.clear();
  Mix_CloseAudio();
  if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  subsystem_ = false;
  if (g_active == this) {
    g_active = nullptr;
    eng::AudioSource::SetPlayListener(nullptr, nullptr);
  }
  channelBySource_.clear();
  slots_.clear();
  freeChannels_.clear();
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

// A sum of 1.8 gives 0.9 / 1.8 = 0.5; at or below the ceiling the gain is 1, which also avoids
// dividing by zero.
float SdlAudio::TargetGain(float sumOfPeaks) { return sumOfPeaks > kCeiling ? kCeiling / sumOfPeaks : 1.0f; }

const SdlAudio::Chunk* SdlAudio::ChunkFor(const eng::AudioClipRef& clip) {
  if (!clip || clip->samples.empty() || clip->sampleRate <= 0) return nullptr;
  if (auto it = chunks_.find(clip.get()); it != chunks_.end()) return it->second.get();
  auto c = std::make_unique<Chunk>();
  c->clip = clip;
  const std::vector<float>& in = clip->samples;
  // Source samples per output frame: a 22050 Hz clip on a 44100 Hz device gives 0.5, so 100
  // samples become 200 frames and frame 3 lies halfway between samples 1 and 2.
  const double step = static_cast<double>(clip->sampleRate) / rate_;
  const auto frames = static_cast<size_t>(std::ceil(static_cast<double>(in.size()) / step));
  c->pcm.resize(frames * static_cast<size_t>(channels_));
  float peak = 0;
  for (size_t i = 0; i < frames; ++i) {
    double pos = static_cast<double>(i) * step;
    auto k = static_cast<size_t>(pos);
    float frac = static_cast<float>(pos - static_cast<double>(k));
    // Both indices are clamped, so the tail holds the last sample instead of reading past the end.
    float s0 = in[std::min(k, in.size() - 1)];
    float s1 = in[std::min(k + 1, in.size() - 1)];
    float v = std::clamp(s0 + (s1 - s0) * frac, -1.0f, 1.0f);
    peak = std::max(peak, std::fabs(v));
    auto s = static_cast<int16_t>(std::lround(v * 32767.0f));
    for (int ch = 0; ch < channels_; ++ch) c->pcm[i * static_cast<size_t>(channels_) + static_cast<size_t>(ch)] = s;
  }
  c->peak = peak;
  c->chunk = Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(c->pcm.data()),
                               static_cast<Uint32>(c->pcm.size() * sizeof(int16_t)));
  if (!c->chunk) {
    eng::Log::Warning("ringsip: cannot make a sound of " + clip->name + ": " + Mix_GetError());
    return nullptr;
  }
  const Chunk* out = c.get();
  // Slots keep raw pointers to chunks; the unique_ptr keeps those addresses stable when the map
  // rehashes.
  chunks_.emplace(clip.get(), std::move(c));
  return out;
}

// Reuses a returned channel first; otherwise the new slot's index is the channel number. With 16
// slots in use, channel 16 makes the mixer grow to 32.
int SdlAudio::AcquireChannel() {
  if (!freeChannels_.empty()) {
    int ch = freeChannels_.back();
    freeChannels_.pop_back();
    return ch;
  }
  int ch = static_cast<int>(slots_.size());
  if (ch >= Mix_AllocateChannels(-1)) Mix_AllocateChannels(ch + kChannelStep);
  slots_.emplace_back();
  return ch;
}

int SdlAudio::channelOf(const eng::AudioSource* source) const {
  auto it = channelBySource_.find(source);
  return it == channelBySource_.end() ? -1 : it->second;
}

int SdlAudio::mixVolumeOf(const eng::AudioSource* source) const {
  int ch = channelOf(source);
  return ch < 0 || !open_ ? -1 : Mix_Volume(ch, -1);
}

void SdlAudio::Update() {
  if (!open_) return;
  for (Slot& s : slots_) s.seen = false;

  // Which sources start, which stop; new channels for sources that start for the first time.
  starts_.clear();
  for (const eng::AudioSource* src : eng::AudioSource::All()) {
    auto it = channelBySource_.find(src);
    // Queued pointers are only compared with live sources, never dereferenced, so a source
    // destroyed since its Play does no harm here.
    const bool asked = std::find(plays_.begin(), plays_.end(), src) != plays_.end();
    if (it == channelBySource_.end()) {
      if (!src->isPlaying()) continue;
      it = channelBySource_.emplace(src, AcquireChannel()).first;
      slots_[it->second] = Slot{src, nullptr, false, 0, false};
    }
    const int ch = it->second;
    Slot& slot = slots_[ch];
    slot.seen = true;
    const bool playing = src->isPlaying();
    // Time running backwards means a one-shot was restarted; loops are excluded because their
    // position wraps.
    const bool restarted = playing && slot.wasPlaying && !src->loop && src->time() + 1e-9 < slot.lastTime;
    if (playing && (asked || !slot.wasPlaying || restarted)) {
      const Chunk* chunk = ChunkFor(src->clip);
      slot.playing = chunk;
      if (chunk) starts_.push_back({ch, chunk, src->loop});
      // Without a usable chunk, the channel might still be sounding the source's earlier clip.
      if (!chunk) Mix_HaltChannel(ch);
    } else if (!playing && slot.playing) {
      Mix_HaltChannel(ch);
      slot.playing = nullptr;
    }
    slot.wasPlaying = playing;
    slot.lastTime = src->time();
  }
  plays_.clear();

  // Sources that are gone give their channel back.
  for (int ch = 0; ch < static_cast<int>(slots_.size()); ++ch) {
    Slot& s = slots_[ch];
    if (!s.source || s.seen) continue;
    Mix_HaltChannel(ch);
    channelBySource_.erase(s.source);
    s = Slot{};
    freeChannels_.push_back(ch);
  }

  // The limiter looks at everything that will sound after this frame's starts.
  float sum = 0;
  for (int ch = 0; ch < static_cast<int>(slots_.size()); ++ch) {
    const Slot& s = slots_[ch];
    if (!s.source || !s.playing) continue;
    bool starting = false;
    for (const Start& st : starts_) starting |= st.channel == ch;
    // A one-shot the mixer has finished no longer counts, even if its source still reports
    // playing.
    if (!starting && !Mix_Playing(ch)) continue;
    sum += s.playing->peak * std::clamp(s.source->volume, 0.0f, 1.0f) * master_;
  }
  const float target = TargetGain(sum);
  // Drops at once but recovers by kRelease: from 0.5 back to 1 takes ten updates.
  gain_ = target < gain_ ? target : std::min(target, gain_ + kRelease);

  for (int ch = 0; ch < static_cast<int>(slots_.size()); ++ch) {
    const Slot& s = slots_[ch];
    if (!s.source) continue;
    const float v = std::clamp(s.source->volume, 0.0f, 1.0f) * master_ * gain_;
    // Rounds down so that the integer volume never exceeds the limited gain: 0.33 * 128 = 42.24
    // becomes 42.
    Mix_Volume(ch, std::clamp(static_cast<int>(std::floor(v * MIX_MAX_VOLUME)), 0, MIX_MAX_VOLUME));
  }
  // Starts come after the volumes, so a new sound doesn't begin at its channel's old level. A loop
  // count of -1 repeats until halted.
  for (const Start& st : starts_) Mix_PlayChannel(st.channel, st.chunk->chunk, st.loop ? -1 : 0);
}

}  // namespace ringsip::sdl
