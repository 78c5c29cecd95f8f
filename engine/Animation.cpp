/*
 * Plays keyed transform clips: Play finds a clip by name, rewinds it and shows its first pose,
 * then each LateUpdate advances the time, fires the events passed and applies the sampled pose.
 * Poses are worked out from the stored rest transform, not from the last frame's, so errors do not
 * build up. An event receiver may call Play or Stop in the middle of LateUpdate, which therefore
 * checks the shared index and fresh flag after firing.
 */
#include "engine/Animation.h"

#include <algorithm>
#include <cmath>

#include "engine/Time.h"

namespace eng {

void AnimationClip::AddEvent(AnimationEvent e) {
  // upper_bound places an event after those of equal time, so they fire in the order they were
  // added.
  const auto at = std::upper_bound(events.begin(), events.end(), e.time,
                                   [](float t, const AnimationEvent& x) { return t < x.time; });
  events.insert(at, std::move(e));
}

AnimationClip::Key AnimationClip::Sample(float t) const {
  if (keys.empty()) return {};
  if (t <= keys.front().time) return keys.front();
  if (t >= keys.back().time) return keys.back();
  size_t i = 1;
  while (keys[i].time < t) ++i;
  const Key& a = keys[i - 1];
  const Key& b = keys[i];
  const float span = b.time - a.time;
  const float s = span > 0 ? (t - a.time) / span : 1.0f;
  // A quarter of the way through the span gives 0.0625 * 2.5 = 0.15625 of the change.
  const float w = s * s * (3 - 2 * s);
  Key k;
  k.time = t;
  k.scale = a.scale + (b.scale - a.scale) * w;
  k.rotation = Lerp(a.rotation, b.rotation, w);
  k.offset = a.offset + (b.offset - a.offset) * w;
  return k;
}

AnimationClip& Animation::AddClip(AnimationClip clip) {
  for (AnimationClip& c : clips)
    if (c.name == clip.name) return c = std::move(clip);
  clips.push_back(std::move(clip));
  return clips.back();
}

AnimationClip* Animation::GetClip(std::string_view clipName) {
  for (AnimationClip& c : clips)
    if (c.name == clipName) return &c;
  return nullptr;
}

const AnimationClip* Animation::GetClip(std::string_view clipName) const {
  for (const AnimationClip& c : clips)
    if (c.name == clipName) return &c;
  return nullptr;
}

void Animation::Awake() {
  restScale_ = transform().localScale;
  restRotation_ = transform().localRotation;
  restPosition_ = transform().localPosition;
  restTaken_ = true;
}

bool Animation::Play(std::string_view clipName) {
  for (size_t i = 0; i < clips.size(); ++i) {
    if (clips[i].name != clipName) continue;
    if (!restTaken_) Awake();
    playing_ = static_cast<int>(i);
    time_ = 0;
    fresh_ = true;
    Apply(clips[i].Sample(0));
    return true;
  }
  return false;
}

void Animation::Stop() { playing_ = -1; }

void Animation::Apply(const AnimationClip::Key& pose) {
  Transform& t = transform();
  t.localScale = {restScale_.x * pose.scale.x, restScale_.y * pose.scale.y, restScale_.z};
  t.localRotation = restRotation_ + pose.rotation;
  t.localPosition = {restPosition_.x + pose.offset.x, restPosition_.y + pose.offset.y, restPosition_.z};
}

void Animation::FireEvents(const AnimationClip& clip, float from, float to, bool includeFrom) {
  if (!eventReceiver) return;
  for (const AnimationEvent& e : clip.events) {
    if (e.time > to) break;
    // An event exactly at `from` was fired by the frame that ended there, so it counts again only
    // when a run or a loop pass begins.
    if (e.time > from || (includeFrom && e.time >= from)) eventReceiver(e);
  }
}

void Animation::LateUpdate() {
  if (playing_ < 0 || static_cast<size_t>(playing_) >= clips.size()) return;
  const AnimationClip& clip = clips[static_cast<size_t>(playing_)];
  const int index = playing_;
  // The first frame of a run counts no time and fires the events at its start.
  bool includeFrom = fresh_;
  fresh_ = false;
  float from = time_;
  float to = from + (includeFrom ? 0.0f : Time::deltaTime);
  // An event may start a clip (this one again too) or stop it: then this frame's work is done.
  const auto taken = [&] { return playing_ != index || fresh_; };
  // A frame may carry a looping clip past its end more than once; each pass fires its events.
  while (clip.loop && clip.length > 0 && to >= clip.length) {
    FireEvents(clip, from, clip.length, includeFrom);
    // time_ is left as the receiver's call set it; storing `to` would undo a restart.
    if (taken()) return;
    // With length 1, from 0.9 and to 2.3, the passes cover 0.9 to 1 and 0 to 1, and the code below
    // covers 0 to 0.3.
    to -= clip.length;
    from = 0;
    includeFrom = true;
  }
  const bool ends = !clip.loop && to >= clip.length;
  if (ends) to = clip.length;
  FireEvents(clip, from, to, includeFrom);
  if (taken()) return;
  time_ = to;
  Apply(clip.Sample(to));
  if (ends) playing_ = -1;
}

}  // namespace eng
