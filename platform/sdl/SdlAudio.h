#pragma once
// Plays the scene's audio sources through an SDL audio device, mixed here: the game's sounds are
// all made in code, so nothing needs decoding and one small mixer of our own is all it takes.
//
// The sources keep their own play position by game time; the mixer mirrors them once per frame
// (Update): when a source starts (a Play, seen through the play listener or as a start since the
// last frame) its clip plays on a voice of the source's own; every frame the voice's volume
// follows the source's volume (so fades carry over); when the source stops, is switched off or
// destroyed, its voice is halted. Clips are converted to the device's rate once and shared.
//
// The device's callback adds every sounding voice into the buffer (each voice's volume moves
// smoothly across a buffer to its new value, so a fade does not click) and clamps the sum.
//
// A limiter keeps the sum of the peaks of everything sounding below `kCeiling`: when more plays at
// once, every voice is turned down together (at once when it rises, slowly back when it falls),
// so the mix never clips.
//
// Without an audio device, Open logs one line and the game runs silent; Update then does nothing.
#include <SDL.h>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/Audio.h"

namespace ringsip::sdl {

class SdlAudio {
 public:
  static constexpr float kCeiling = 0.9f;  // of full scale

  SdlAudio() = default;
  ~SdlAudio();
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
  void SetMasterVolume(float v);
  float masterVolume() const { return master_; }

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
  int voiceOf(const eng::AudioSource* source) const;  // -1 when it has none
  bool sounding(int voice) const;                     // the voice is playing its clip
  int chunksMade() const { return static_cast<int>(chunks_.size()); }
  float limiterGain() const { return gain_; }
  float volumeOf(const eng::AudioSource* source) const;  // 0..1 as mixed, -1 without voice
  int finished() const;  // sounds that ended so far, by reaching their end or by being halted
  // The gain that keeps `sumOfPeaks` under the ceiling (1 when it already is).
  static float TargetGain(float sumOfPeaks);

 private:
  struct Chunk {
    std::vector<float> pcm;  // mono, at the device's rate
    float peak = 0;
    eng::AudioClipRef clip;  // keeps the clip (and so its address) alive
  };
  // What the callback reads: changed only with the device locked.
  struct Voice {
    const Chunk* chunk = nullptr;  // null: silent
    size_t pos = 0;                // next frame of the chunk
    bool loop = false;
    float volume = 0;              // wanted
    float mixed = 0;               // where the last buffer ended
  };
  struct Slot {
    const eng::AudioSource* source = nullptr;
    const Chunk* playing = nullptr;
    bool wasPlaying = false;
    double lastTime = 0;
    bool seen = false;
  };
  struct Start {
    int voice;
    const Chunk* chunk;
    bool loop;
  };

  const Chunk* ChunkFor(const eng::AudioClipRef& clip);
  int AcquireVoice();
  void Halt(int voice);  // with the device locked
  static void OnPlay(const eng::AudioSource& source, void* user);
  static void Callback(void* user, Uint8* stream, int len);

  bool open_ = false;
  bool subsystem_ = false;
  SDL_AudioDeviceID device_ = 0;
  int rate_ = 44100;
  int channels_ = 2;
  float master_ = 1;
  float gain_ = 1;
  int finished_ = 0;
  std::unordered_map<const eng::AudioClip*, std::unique_ptr<Chunk>> chunks_;
  std::unordered_map<const eng::AudioSource*, int> voiceBySource_;
  std::vector<Slot> slots_;    // by voice
  std::vector<Voice> voices_;  // by voice; grows only with the device locked
  std::vector<int> freeVoices_;
  std::vector<const eng::AudioSource*> plays_;  // Play calls since the last Update
  std::vector<Start> starts_;                   // this Update's starts
};

}  // namespace ringsip::sdl
