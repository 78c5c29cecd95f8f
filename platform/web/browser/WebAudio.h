#pragma once
// Plays the scene's audio sources through the browser's Web Audio (js/audio.js): eng::AudioVoices
// follows the sources onto the page's voices as on the desktop (one per source, fades carried
// over, the limiter), from the same clips made in code.
//
// The browser keeps the page silent until the player first touches, clicks or presses a key:
// sounds before that are dropped (never played late in one burst), and the looping sip, if it is
// playing at that moment, starts. A browser without Web Audio gets one log line and a silent game.
#include "engine/Audio.h"
#include "engine/AudioVoices.h"

namespace ringsip::web {

class WebAudio final : private eng::VoiceOutput {
 public:
  WebAudio() = default;
  ~WebAudio() override;
  WebAudio(const WebAudio&) = delete;
  WebAudio& operator=(const WebAudio&) = delete;

  // Readies the voices and the unlock on the first gesture; installs the play listener of
  // eng::AudioSource. false (after one log line) without Web Audio.
  bool Open();
  void Close();
  bool open() const { return open_; }
  // Whether the player's first gesture has let the page sound.
  bool unlocked() const;

  // Mirrors every source; once per frame after the scene's frame.
  void Update();

  void SetMasterVolume(float v) { voices_.SetMasterVolume(v); }
  float masterVolume() const { return voices_.masterVolume(); }

 private:
  int MakeSound(const eng::AudioClip& clip) override;
  void Start(int voice, int sound, bool loop) override;
  void Halt(int voice) override;
  void SetGain(int voice, float gain) override;
  bool Sounding(int voice) const override;
  static void OnPlay(const eng::AudioSource& source, void* user);

  bool open_ = false;
  bool wasUnlocked_ = false;
  eng::AudioVoices voices_;
};

}  // namespace ringsip::web
