/*
 * Mixes mono clips into the float buffers SDL asks for, steered once per frame by the game. Open
 * readies the device and then lets the callback run. Update takes the device lock and hands this
 * object to follow_, whose requests (MakeSound, SetGain, Start, Halt) edit voices_ and chunks_.
 * SDL runs Callback on its own thread under the same lock, and Mix reads those lists and moves the
 * voices on. The private voice methods therefore take no lock, while the public queries take it
 * themselves.
 */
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
// The instance opened last; it receives the plays that come through the static NotePlay.
SdlAudio* g_active = nullptr;
constexpr int kWantedRate = 44100;
constexpr int kBufferFrames = 1024;

// The sound libraries SDL tries (ALSA above all) print their own complaints on stderr when there
// is no sound card; the one line the game logs says it instead.
class QuietStderr {
 public:
  QuietStderr() {
    // Text buffered earlier goes out to the real stderr before the switch; the destructor likewise
    // flushes before switching back.
    std::fflush(stderr);
    saved_ = dup(STDERR_FILENO);
    int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    // Without a saved copy stderr could not be restored, so it is then left alone.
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
    // The block ends before the warnings below, so stderr is back in place when they are logged.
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
  // Mix writes floats, and MakeSound divides by the rate, so a device that differs here is given
  // up.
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
  voices_.reserve(64);
  chunks_.reserve(64);
  open_ = true;
  finished_ = 0;
  g_active = this;
  eng::AudioSource::SetPlayListener(&SdlAudio::OnPlay, this);
  // SDL opens a device paused: the callback first runs after this call, when the rate, channels
  // and lists are set.
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

void SdlAudio::Close() {
  // A failed Open has already undone its own steps, so there is nothing to release.
  if (!open_) return;
  // Closing waits for a callback under way; none runs after it.
  SDL_CloseAudioDevice(device_);
  device_ = 0;
  if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  subsystem_ = false;
  // A later instance may have taken over the listener; it then stays installed.
  if (g_active == this) {
    g_active = nullptr;
    eng::AudioSource::SetPlayListener(nullptr, nullptr);
  }
  follow_.Clear();
  voices_.clear();
  chunks_.clear();
  open_ = false;
}

void SdlAudio::OnPlay(const eng::AudioSource& source, void* user) {
  auto* self = static_cast<SdlAudio*>(user);
  // Takes no device lock: the callback does not read follow_.
  if (self && self->open_) self->follow_.NotePlay(source);
}

void SdlAudio::NotePlay(const eng::AudioSource& source) {
  if (g_active) OnPlay(source, g_active);
}

void SdlAudio::PauseDevice(bool paused) {
  if (device_) SDL_PauseAudioDevice(device_, paused ? 1 : 0);
}

int SdlAudio::MakeSound(const eng::AudioClip& clip) {
  if (clip.samples.empty() || clip.sampleRate <= 0) return -1;
  auto c = std::make_unique<Chunk>();
  const std::vector<float>& in = clip.samples;
  // Source samples per device frame. A 22050 Hz clip on a 44100 Hz device has step 0.5, so 1000
  // samples become 2000 frames, and frame 3 reads position 1.5, halfway between samples 1 and 2.
  const double step = static_cast<double>(clip.sampleRate) / rate_;
  const auto frames = static_cast<size_t>(std::ceil(static_cast<double>(in.size()) / step));
  c->pcm.resize(frames);
  for (size_t i = 0; i < frames; ++i) {
    double pos = static_cast<double>(i) * step;
    auto k = static_cast<size_t>(pos);
    float frac = static_cast<float>(pos - static_cast<double>(k));
    float s0 = in[std::min(k, in.size() - 1)];
    // Past the last sample there is no neighbour to blend with, so the last one is held.
    float s1 = in[std::min(k + 1, in.size() - 1)];
    c->pcm[i] = std::clamp(s0 + (s1 - s0) * frac, -1.0f, 1.0f);
  }
  // Voices point at chunks directly; behind unique_ptr a chunk keeps its address when this vector
  // grows.
  chunks_.push_back(std::move(c));
  return static_cast<int>(chunks_.size()) - 1;
}

SdlAudio::Voice& SdlAudio::VoiceAt(int voice) {
  // Only under the device's lock (Update holds it): the callback walks the list.
  if (voice >= static_cast<int>(voices_.size())) voices_.resize(static_cast<size_t>(voice) + 1);
  return voices_[static_cast<size_t>(voice)];
}

void SdlAudio::Start(int voice, int sound, bool loop) {
  Voice& v = VoiceAt(voice);
  if (v.chunk) ++finished_;  // a start on a sounding voice ends the old sound for the new one
  // The sound must be an id that MakeSound returned, not its -1: it is used as an index unchecked.
  v.chunk = chunks_[static_cast<size_t>(sound)].get();
  v.loop = loop;
  v.pos = 0;
  // A sound that starts comes in at its volume (set just before), not faded up from the last one's.
  v.mixed = v.volume;
}

void SdlAudio::Halt(int voice) {
  Voice& v = VoiceAt(voice);
  // Halting a silent voice does not count as a sound that ended.
  if (v.chunk) ++finished_;
  v.chunk = nullptr;
  v.pos = 0;
}

// Sets only the target; Mix ramps to it over the next buffer.
void SdlAudio::SetGain(int voice, float gain) { VoiceAt(voice).volume = std::clamp(gain, 0.0f, 1.0f); }

// Takes no lock because Update already holds it; sounding() is the locking form for callers
// outside.
bool SdlAudio::Sounding(int voice) const {
  return voice >= 0 && voice < static_cast<int>(voices_.size()) && voices_[static_cast<size_t>(voice)].chunk != nullptr;
}

bool SdlAudio::sounding(int voice) const {
  if (!open_) return false;
  SDL_LockAudioDevice(device_);
  const bool on = Sounding(voice);
  SDL_UnlockAudioDevice(device_);
  return on;
}

float SdlAudio::volumeOf(const eng::AudioSource* source) const {
  const int v = voiceOf(source);
  if (v < 0 || !open_) return -1;
  SDL_LockAudioDevice(device_);
  // The follower may know a voice number before VoiceAt has grown the list to it.
  const float vol = v < static_cast<int>(voices_.size()) ? voices_[static_cast<size_t>(v)].volume : -1.0f;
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
  // SDL gives the length in bytes: 8192 bytes of stereo floats are 1024 frames.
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
    // The ramp reaches the wanted volume exactly on the last frame, where the next buffer starts.
    // From 0.2 to 0.6 over 1024 frames, each frame adds 0.4 / 1024.
    const float from = v.mixed, by = (v.volume - v.mixed) * perFrame;
    for (int i = 0; i < frames; ++i) {
      // Tested before reading, so a loop wraps inside the buffer without a gap. A clip that ends
      // exactly with the buffer is let go and counted in the next one. An empty looping clip must
      // stop here too, or pcm[0] would be read.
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
  // Clamped only once all voices are in: 0.8 + 0.7 - 0.6 gives 0.9, where clamping after each
  // voice would give 0.4.
  for (size_t i = 0, total = static_cast<size_t>(frames) * static_cast<size_t>(ch); i < total; ++i)
    out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

void SdlAudio::Update() {
  if (!open_) return;
  SDL_LockAudioDevice(device_);
  // One lock spans the whole pass, so a voice's gain and its start reach the callback in the same
  // buffer.
  follow_.Update(*this);
  SDL_UnlockAudioDevice(device_);
}

}  // namespace ringsip::sdl
