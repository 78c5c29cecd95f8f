#pragma once
// Audio sources and clips. Clips are PCM made in code; sources play one clip at a time with a
// volume and a loop flag. The mixer of a platform back end (SDL) pulls from every playing source;
// without one, sources still keep their play position by game time, so "is playing" means the same
// headless and on the desktop.
#include <memory>
#include <string>
#include <vector>

#include "engine/Object.h"

namespace eng {

struct AudioClip {
  std::string name;
  int sampleRate = 44100;
  std::vector<float> samples;  // mono, -1..1
  double length() const { return sampleRate > 0 ? static_cast<double>(samples.size()) / sampleRate : 0; }
};
using AudioClipRef = std::shared_ptr<const AudioClip>;

class AudioSource : public Component {
 public:
  AudioSource();
  ~AudioSource() override;
  AudioClipRef clip;
  float volume = 1;
  bool loop = false;
  bool playOnAwake = false;

  // From the start; restarts a clip that is still sounding. A source that is switched off, or has
  // no clip with samples, does not play (and tells no listener).
  void Play();
  void Stop();
  bool isPlaying() const { return playing_; }
  double time() const { return position_; }  // seconds into the clip

  // Every source that exists, for the mixer and for tests.
  static const std::vector<AudioSource*>& All();
  // Listeners told of every Play (the scenario runner prints them).
  using PlayListener = void (*)(const AudioSource&, void* user);
  static void SetPlayListener(PlayListener fn, void* user);

  // Mixer interface: the back end advances sources it mixes itself; otherwise LateUpdate does it.
  static void SetMixerDriven(bool on);
  static bool MixerDriven();
  // Adds this source into `out` (mono float, `frames` samples at `rate`) with its volume (clamped
  // to 0..1) and advances it: a looping clip wraps, any other stops at its end.
  void MixInto(float* out, int frames, int rate);

 protected:
  void Awake() override;
  void OnDisable() override;
  void OnDestroy() override;
  void LateUpdate() override;

 private:
  void Advance(double seconds);
  bool playing_ = false;
  double position_ = 0;
};

}  // namespace eng
