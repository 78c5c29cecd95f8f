#pragma once
// Follows the scene's audio sources onto the voices of a sound back end (SDL_mixer's channels on
// the desktop, Web Audio's nodes in a browser), once per frame.
//
// The sources keep their own play position by game time; a back end only mirrors them: when a
// source starts (a Play, told through NotePlay, or a start since the last frame) its clip plays on
// a voice of the source's own; every frame the voice's gain follows the source's volume (so fades
// carry over); when the source stops, is switched off or destroyed, its voice is halted, and a
// destroyed source's voice is given to the next source that needs one. Each clip is handed to the
// back end once, to be converted to its own format.
//
// A limiter keeps the sum of the peaks of everything sounding below `kCeiling`: when more plays at
// once, every voice is turned down together (at once when it rises, slowly back when it falls), so
// the mix never clips.
#include <unordered_map>
#include <vector>

#include "engine/Audio.h"

namespace eng {

// What a sound back end does with its voices. Voices are numbered from 0 up; a back end makes
// room for a voice the first time it is named.
class VoiceOutput {
 public:
  virtual ~VoiceOutput() = default;
  // The back end's own copy of `clip` (asked once per clip): an id of its choosing, or -1 when it
  // cannot make one (the source then stays silent).
  virtual int MakeSound(const AudioClip& clip) = 0;
  // Plays `sound` on `voice` from its start, cutting off whatever the voice played.
  virtual void Start(int voice, int sound, bool loop) = 0;
  virtual void Halt(int voice) = 0;
  // 0..1, the source's volume with the master volume and the limiter on it.
  virtual void SetGain(int voice, float gain) = 0;
  // Whether the voice still sounds (a clip that is not looping ends by itself).
  virtual bool Sounding(int voice) const = 0;
};

class AudioVoices {
 public:
  static constexpr float kCeiling = 0.9f;  // of full scale

  // Mirrors every source onto `out`; once per frame, after the scene's frame.
  void Update(VoiceOutput& out);
  // A Play since the last Update: a source that restarts while sounding starts again.
  void NotePlay(const AudioSource& source);
  // The back end lost what its voices played (a sound device that was locked or suspended):
  // looping sources that still play start again on the next Update; one-shots are let go, as
  // they would have ended or half-ended by now.
  void StartLoopsAgain();
  // Forgets every voice and sound (the back end closes).
  void Clear();

  // 0..1, on top of each source's volume.
  void SetMasterVolume(float v);
  float masterVolume() const { return master_; }

  int voiceOf(const AudioSource* source) const;  // -1 when it has none
  int voiceCount() const { return static_cast<int>(slots_.size()); }
  int soundsMade() const { return static_cast<int>(sounds_.size()); }
  float limiterGain() const { return gain_; }
  // The gain that keeps `sumOfPeaks` under the ceiling (1 when it already is).
  static float TargetGain(float sumOfPeaks);

 private:
  struct Sound {
    int id = -1;
    float peak = 0;
    AudioClipRef clip;  // keeps the clip (and so its address) alive
  };
  struct Slot {
    const AudioSource* source = nullptr;
    const Sound* playing = nullptr;
    bool wasPlaying = false;
    double lastTime = 0;
    bool seen = false;
  };
  struct Start {
    int voice;
    const Sound* sound;
    bool loop;
  };

  const Sound* SoundFor(const AudioClipRef& clip, VoiceOutput& out);
  int AcquireVoice();

  float master_ = 1;
  float gain_ = 1;
  std::unordered_map<const AudioClip*, Sound> sounds_;
  std::unordered_map<const AudioSource*, int> voiceBySource_;
  std::vector<Slot> slots_;  // by voice
  std::vector<int> freeVoices_;
  std::vector<const AudioSource*> plays_;  // Play calls since the last Update
  std::vector<Start> starts_;              // this Update's starts
};

}  // namespace eng
