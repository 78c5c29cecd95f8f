#pragma once
// Animations of an object's transform: named clips of keyed poses (scale, turn and offset from the
// object's rest pose) with a length in seconds and events at chosen times. An Animation component
// holds its clips by name ("states"); Play starts one from its beginning, and the component samples
// it in LateUpdate on scaled game time, firing every event whose time the clip passes in that
// frame (an event at 0 fires in the first frame, one at the clip's length in the frame that
// reaches the end). A clip that is not looping holds its last pose at the end and stops.
//
// Events go to `eventReceiver` with the event that fired; they carry the name of the operation
// they stand for (for logs) and one integer. Clips and events are set up when the scene is built
// or once by their owner; sampling allocates nothing.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Math.h"
#include "engine/Object.h"

namespace eng {

struct AnimationEvent {
  float time = 0;
  std::string functionName;
  int intParameter = 0;
};

class AnimationClip {
 public:
  // A pose relative to the rest pose: the scale multiplies it, the turn and the offset add to it.
  struct Key {
    float time = 0;
    Vec2 scale{1, 1};
    float rotation = 0;
    Vec2 offset{};
  };

  std::string name;
  float length = 0;  // seconds
  bool loop = false;
  // In time order; between two keys the pose eases in and out (smoothstep), outside them it holds
  // the first or the last key. No keys: the rest pose.
  std::vector<Key> keys;
  // In time order (AddEvent keeps them so).
  std::vector<AnimationEvent> events;

  void AddEvent(AnimationEvent e);
  Key Sample(float t) const;
};

class Animation : public Component {
 public:
  std::vector<AnimationClip> clips;
  std::function<void(const AnimationEvent&)> eventReceiver;

  // Adds a clip (replacing one of the same name) and returns it.
  AnimationClip& AddClip(AnimationClip clip);
  AnimationClip* GetClip(std::string_view clipName);
  const AnimationClip* GetClip(std::string_view clipName) const;
  // Starts the clip from its beginning; false (and nothing changes) when there is none of that name.
  bool Play(std::string_view clipName);
  // Stops where it is; the pose stays.
  void Stop();
  bool isPlaying() const { return playing_ >= 0; }
  // Seconds into the clip playing (or last played).
  float time() const { return time_; }

 protected:
  void Awake() override;
  void LateUpdate() override;

 private:
  void Apply(const AnimationClip::Key& pose);
  void FireEvents(const AnimationClip& clip, float from, float to, bool includeFrom);
  int playing_ = -1;  // index into clips
  float time_ = 0;
  bool fresh_ = false;  // the first frame of a run: events at its start time fire too
  Vec3 restScale_{1, 1, 1};
  float restRotation_ = 0;
  Vec3 restPosition_{};
  bool restTaken_ = false;
};

}  // namespace eng
