/*
 * Connects the play notices of eng::AudioSource and the per-frame Update to voices_, which works
 * the page's voices by calling back through the private VoiceOutput overrides at the end. Nothing
 * is mirrored until Open succeeds; before that, and after Close, plays and updates are dropped.
 */
#include "platform/web/browser/WebAudio.h"

#include "engine/Log.h"

extern "C" {
int ringsip_audio_open();
void ringsip_audio_close();
int ringsip_audio_unlocked();
int ringsip_audio_make(const float* samples, int count, int rate);
void ringsip_audio_start(int voice, int sound, int loop);
void ringsip_audio_halt(int voice);
void ringsip_audio_gain(int voice, float gain);
int ringsip_audio_sounding(int voice);
}

namespace ringsip::web {

WebAudio::~WebAudio() { Close(); }

bool WebAudio::Open() {
  if (open_) return true;
  if (!ringsip_audio_open()) {
    eng::Log::Warning("ringsip: this browser has no Web Audio; the game runs silent");
    return false;
  }
  open_ = true;
  wasUnlocked_ = false;
  // Set only once the page's audio is open, so a failed Open leaves no listener pointing at this
  // object. Close, which the destructor runs too, takes it out again.
  eng::AudioSource::SetPlayListener(&WebAudio::OnPlay, this);
  return true;
}

void WebAudio::Close() {
  if (!open_) return;
  ringsip_audio_close();
  eng::AudioSource::SetPlayListener(nullptr, nullptr);
  voices_.Clear();
  open_ = false;
}

bool WebAudio::unlocked() const { return open_ && ringsip_audio_unlocked() != 0; }

void WebAudio::OnPlay(const eng::AudioSource& source, void* user) {
  auto* self = static_cast<WebAudio*>(user);
  if (self && self->open_) self->voices_.NotePlay(source);
}

void WebAudio::Update() {
  if (!open_) return;
  const bool now = unlocked();
  // Compared with the frame before, so the loops start again only on the frame where the page
  // becomes unlocked, not on every one after it.
  if (now && !wasUnlocked_) voices_.StartLoopsAgain();
  wasUnlocked_ = now;
  voices_.Update(*this);
}

int WebAudio::MakeSound(const eng::AudioClip& clip) {
  return ringsip_audio_make(clip.samples.data(), static_cast<int>(clip.samples.size()), clip.sampleRate);
}

void WebAudio::Start(int voice, int sound, bool loop) { ringsip_audio_start(voice, sound, loop ? 1 : 0); }
void WebAudio::Halt(int voice) { ringsip_audio_halt(voice); }
void WebAudio::SetGain(int voice, float gain) { ringsip_audio_gain(voice, gain); }
bool WebAudio::Sounding(int voice) const { return ringsip_audio_sounding(voice) != 0; }

}  // namespace ringsip::web
