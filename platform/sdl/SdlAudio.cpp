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
SdlAudio* g_active = nullptr;
constexpr int kChannelStep = 16;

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
  int init, mixer = -1;
  {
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
  if (!Mix_QuerySpec(&rate_, &format, &channels_) || format != AUDIO_S16SYS || channels_ < 1) {
    eng::Log::Warning("ringsip: the audio device has an unexpected format; the game runs silent");
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    subsystem_ = false;
    return false;
  }
  Mix_AllocateChannels(kChannelStep);
  open_ = true;
  g_active = this;
  eng::AudioSource::SetPlayListener(&SdlAudio::OnPlay, this);
  return true;
}

void SdlAudio::Close() {
  if (!open_) return;
  Mix_HaltChannel(-1);
  for (auto& c : chunks_)
    if (c->chunk) Mix_FreeChunk(c->chunk);
  chunks_.clear();
  voices_.Clear();
  Mix_CloseAudio();
  if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  subsystem_ = false;
  if (g_active == this) {
    g_active = nullptr;
    eng::AudioSource::SetPlayListener(nullptr, nullptr);
  }
  open_ = false;
}

void SdlAudio::OnPlay(const eng::AudioSource& source, void* user) {
  auto* self = static_cast<SdlAudio*>(user);
  if (self && self->open_) self->voices_.NotePlay(source);
}

void SdlAudio::NotePlay(const eng::AudioSource& source) {
  if (g_active) OnPlay(source, g_active);
}

int SdlAudio::MakeSound(const eng::AudioClip& clip) {
  auto c = std::make_unique<Chunk>();
  const std::vector<float>& in = clip.samples;
  const double step = static_cast<double>(clip.sampleRate) / rate_;
  const auto frames = static_cast<size_t>(std::ceil(static_cast<double>(in.size()) / step));
  c->pcm.resize(frames * static_cast<size_t>(channels_));
  for (size_t i = 0; i < frames; ++i) {
    double pos = static_cast<double>(i) * step;
    auto k = static_cast<size_t>(pos);
    float frac = static_cast<float>(pos - static_cast<double>(k));
    float s0 = in[std::min(k, in.size() - 1)];
    float s1 = in[std::min(k + 1, in.size() - 1)];
    float v = std::clamp(s0 + (s1 - s0) * frac, -1.0f, 1.0f);
    auto s = static_cast<int16_t>(std::lround(v * 32767.0f));
    for (int ch = 0; ch < channels_; ++ch) c->pcm[i * static_cast<size_t>(channels_) + static_cast<size_t>(ch)] = s;
  }
  c->chunk = Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(c->pcm.data()),
                               static_cast<Uint32>(c->pcm.size() * sizeof(int16_t)));
  if (!c->chunk) {
    eng::Log::Warning("ringsip: cannot make a sound of " + clip.name + ": " + Mix_GetError());
    return -1;
  }
  chunks_.push_back(std::move(c));
  return static_cast<int>(chunks_.size()) - 1;
}

void SdlAudio::MakeRoomFor(int voice) {
  if (voice >= Mix_AllocateChannels(-1)) Mix_AllocateChannels(voice + kChannelStep);
}

void SdlAudio::Start(int voice, int sound, bool loop) {
  MakeRoomFor(voice);
  Mix_PlayChannel(voice, chunks_[static_cast<size_t>(sound)]->chunk, loop ? -1 : 0);
}

void SdlAudio::Halt(int voice) {
  if (voice < Mix_AllocateChannels(-1)) Mix_HaltChannel(voice);
}

void SdlAudio::SetGain(int voice, float gain) {
  MakeRoomFor(voice);
  Mix_Volume(voice, std::clamp(static_cast<int>(std::floor(gain * MIX_MAX_VOLUME)), 0, MIX_MAX_VOLUME));
}

bool SdlAudio::Sounding(int voice) const { return voice < Mix_AllocateChannels(-1) && Mix_Playing(voice) != 0; }

int SdlAudio::mixVolumeOf(const eng::AudioSource* source) const {
  int ch = channelOf(source);
  return ch < 0 || !open_ ? -1 : Mix_Volume(ch, -1);
}

void SdlAudio::Update() {
  if (open_) voices_.Update(*this);
}

}  // namespace ringsip::sdl
