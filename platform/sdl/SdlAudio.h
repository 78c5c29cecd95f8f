#pragma once
// Plays the scene's audio sources through SDL2_mixer: eng::AudioVoices follows the sources onto
// the mixer's channels (one per source; fades carried over; a limiter keeps the mix from
// clipping), and clips are converted to the device format once, as Mix_Chunks.
//
// Without an audio device, Open logs one line and the game runs silent; Update then does nothing.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/Audio.h"
#include "engine/AudioVoices.h"

struct Mix_Chunk;

namespace ringsip::sdl {

class SdlAudio final : private eng::VoiceOutput {
 public:
  static constexpr float kCeiling = eng::AudioVoices::kCeiling;

  SdlAudio() = default;
  ~SdlAudio() override;
  SdlAudio(const SdlAudio&) = delete;
  SdlAudio& operator=(const SdlAudio&) = delete;

  // Starts SDL's audio subsystem and opens the mixer at 44.1 kHz, 16 bit, stereo. Installs the
  // play listener of eng::AudioSource. Returns false (after one log line) without a device.
  bool Open();
  void Close();
  bool open() const { return open_; }

  // Mirrors every source; call once per frame after the scene's frame.
  void Update();

  // 0..1, on top of each source's volume (the sound option can use it).
  void SetMasterVolume(float v) { voices_.SetMasterVolume(v); }
  float masterVolume() const { return voices_.masterVolume(); }

  // If the program installs a play listener of its own, it forwards plays here.
  static void NotePlay(const eng::AudioSource& source);

  // For tests and benchmarks.
  int channelOf(const eng::AudioSource* source) const { return voices_.voiceOf(source); }
  int chunksMade() const { return voices_.soundsMade(); }
  float limiterGain() const { return voices_.limiterGain(); }
  int mixVolumeOf(const eng::AudioSource* source) const;  // 0..128, -1 without channel
  // The gain that keeps `sumOfPeaks` under the ceiling (1 when it already is).
  static float TargetGain(float sumOfPeaks) { return eng::AudioVoices::TargetGain(sumOfPeaks); }

 private:
  struct Chunk {
    std::vector<int16_t> pcm;
    Mix_Chunk* chunk = nullptr;
  };

  int MakeSound(const eng::AudioClip& clip) override;
  void Start(int voice, int sound, bool loop) override;
  void Halt(int voice) override;
  void SetGain(int voice, float gain) override;
  bool Sounding(int voice) const override;
  void MakeRoomFor(int voice);
  static void OnPlay(const eng::AudioSource& source, void* user);

  bool open_ = false;
  bool subsystem_ = false;
  int rate_ = 44100;
  int channels_ = 2;
  eng::AudioVoices voices_;
  std::vector<std::unique_ptr<Chunk>> chunks_;  // by sound id
};

}  // namespace ringsip::sdl
