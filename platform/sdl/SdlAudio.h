#pragma once
// Plays the scene's audio sources through SDL2_mixer.
//
// The sources keep their own play position by game time; the mixer mirrors them once per frame
// (Update): when a source starts (a Play, seen through the play listener or as a start since the
// last frame) its clip plays as a Mix_Chunk on a channel of the source's own; every frame the
// channel's volume follows the source's volume (so fades carry over); when the source stops, is
// switched off or destroyed, its channel is halted. Clips are converted to the device format once.
//
// A limiter keeps the sum of the peaks of everything sounding below `kCeiling`: when more plays at
// once, every channel is turned down together (at once when it rises, slowly back when it falls),
// so the mix never clips.
//
// Without an audio device, Open logs one line and the game runs silent; Update then does nothing.
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/Audio.h"

struct Mix_Chunk;

namespace ringsip::sdl {

class SdlAudio {
 public:
  static constexpr float kCeiling = 0.9f;  // of full scale

  SdlAudio() = default;
  ~SdlAudio();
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
  void SetMasterVolume(float v);
  float masterVolume() const { return master_; }

  // If the program installs a play listener of its own, it forwards plays here.
  static void NotePlay(const eng::AudioSource& source);

  // For tests and benchmarks.
  int channelOf(const eng::AudioSource* source) const;  // -1 when it has none
  int chunksMade() const { return static_cast<int>(chunks_.size()); }
  float limiterGain() const { return gain_; }
  int mixVolumeOf(const eng::AudioSource* source) const;  // 0..128, -1 without channel
  // The gain that keeps `sumOfPeaks` under the ceiling (1 when it already is).
  static float TargetGain(float sumOfPeaks);

 private:
  struct Chunk {
    std::vector<int16_t> pcm;
    Mix_Chunk* chunk = nullptr;
    float peak = 0;
    eng::AudioClipRef clip;  // keeps the clip (and so its address) alive
  };
  struct Slot {
    const eng::AudioSource* source = nullptr;
    const Chunk* playing = nullptr;
    bool wasPlaying = false;
    double lastTime = 0;
    bool seen = false;
  };

  struct Start {
    int channel;
    const Chunk* chunk;
    bool loop;
  };

  const Chunk* ChunkFor(const eng::AudioClipRef& clip);
  int AcquireChannel();
  static void OnPlay(const eng::AudioSource& source, void* user);

  bool open_ = false;
  bool subsystem_ = false;
  int rate_ = 44100;
  int channels_ = 2;
  float master_ = 1;
  float gain_ = 1;
  std::unordered_map<const eng::AudioClip*, std::unique_ptr<Chunk>> chunks_;
  std::unordered_map<const eng::AudioSource*, int> channelBySource_;
  std::vector<Slot> slots_;  // by channel
  std::vector<int> freeChannels_;
  std::vector<const eng::AudioSource*> plays_;  // Play calls since the last Update
  std::vector<Start> starts_;                   // this Update's starts
};

}  // namespace ringsip::sdl
