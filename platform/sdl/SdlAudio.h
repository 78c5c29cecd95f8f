#pragma once
// Plays the scene's audio sources through an SDL audio device, mixed here: the game's sounds are
// all made in code, so nothing needs decoding and one small mixer of our own is all it takes.
//
// eng::AudioVoices follows the sources onto the mixer's voices once per frame (Update): a voice
// of the source's own when it starts, its volume every frame (so fades carry over), a halt when it
// stops, and a limiter that keeps the mix from clipping. Clips are converted to the device's rate
// once and shared.
//
// The device's callback adds every sounding voice into the buffer (each voice's volume moves
// smoothly across a buffer to its new value, so a fade does not click) and clamps the sum.
//
// Without an audio device, Open logs one line and the game runs silent; Update then does nothing.
#include <SDL.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/Audio.h"
#include "engine/AudioVoices.h"

namespace ringsip::sdl {

class SdlAudio final : private eng::VoiceOutput {
 public:
  static constexpr float kCeiling = eng::AudioVoices::kCeiling;

  SdlAudio() = default;
  ~SdlAudio() override;
  SdlAudio(const SdlAudio&) = delete;
  SdlAudio& operator=(const SdlAudio&) = delete;

  // Starts SDL's audio subsystem and opens a device at 44.1 kHz (or the rate it offers), in
  // floats, stereo or as many channels as it has. Installs the play listener of
  // eng::AudioSource. Returns false (after one log line) without a device.
  bool Open();
  void Close();
  bool open() const { return open_; }

  // Mirrors every source; call once per frame after the scene's frame.
  void Update();

  // 0..1, on top of each source's volume (the sound option can use it).
  void SetMasterVolume(float v) { follow_.SetMasterVolume(v); }
  float masterVolume() const { return follow_.masterVolume(); }

  // If the program installs a play listener of its own, it forwards plays here.
  static void NotePlay(const eng::AudioSource& source);

  // What the device's callback does: adds every sounding voice into `out` (`frames` frames of
  // interleaved floats, `channels()` to a frame, cleared first) and moves the voices on. Tests
  // call it with the device paused.
  void Mix(float* out, int frames);
  // Stops (true) or restarts the device's callback; for tests.
  void PauseDevice(bool paused);

  // For tests and benchmarks.
  int rate() const { return rate_; }
  int channels() const { return channels_; }
  int voiceOf(const eng::AudioSource* source) const { return follow_.voiceOf(source); }  // -1 when it has none
  bool sounding(int voice) const;  // the voice is playing its clip
  int chunksMade() const { return follow_.soundsMade(); }
  float limiterGain() const { return follow_.limiterGain(); }
  float volumeOf(const eng::AudioSource* source) const;  // 0..1 as mixed, -1 without voice
  int finished() const;  // sounds that ended so far, by reaching their end or by being halted
  // The gain that keeps `sumOfPeaks` under the ceiling (1 when it already is).
  static float TargetGain(float sumOfPeaks) { return eng::AudioVoices::TargetGain(sumOfPeaks); }

 private:
  struct Chunk {
    std::vector<float> pcm;  // mono, at the device's rate
  };
  // What the callback reads: changed only with the device locked.
  struct Voice {
    const Chunk* chunk = nullptr;  // null: silent
    size_t pos = 0;                // next frame of the chunk
    bool loop = false;
    bool fresh = false;            // started this frame: comes in at its volume, not faded up
    float volume = 0;              // wanted
    float mixed = 0;               // where the last buffer ended
  };

  // What eng::AudioVoices asks of the mixer; Update holds the device locked around it.
  int MakeSound(const eng::AudioClip& clip) override;
  void Start(int voice, int sound, bool loop) override;
  void Halt(int voice) override;
  void SetGain(int voice, float gain) override;
  bool Sounding(int voice) const override;
  Voice& VoiceAt(int voice);

  static void OnPlay(const eng::AudioSource& source, void* user);
  static void Callback(void* user, Uint8* stream, int len);

  bool open_ = false;
  bool subsystem_ = false;
  SDL_AudioDeviceID device_ = 0;
  int rate_ = 44100;
  int channels_ = 2;
  int finished_ = 0;
  eng::AudioVoices follow_;
  std::vector<std::unique_ptr<Chunk>> chunks_;  // by sound id
  std::vector<Voice> voices_;                   // by voice; grows only with the device locked
};

}  // namespace ringsip::sdl
