#pragma once
// Tweens: a component that moves one property of its object (or of a target) from `from` to `to`
// over `duration` seconds after `delay`. ResetToBeginning puts it back at the start, PlayForward and
// PlayReverse run it either way (and enable it); it disables itself when it reaches the end and
// then calls `onFinished`. A tween of style Loop starts again from its beginning at the end and
// one of style PingPong turns back, both without end (and without `onFinished`) until stopped.
// Tweens run in LateUpdate.
#include <cstdint>
#include <functional>

#include "engine/Draw.h"
#include "engine/Object.h"

namespace kit {

enum class Ease { Linear, EaseInQuad, EaseOutQuad, EaseInOutQuad, EaseOutBack, EaseInBack };
float ApplyEase(Ease e, float t);

class Tweener : public eng::Component {
 public:
  enum class Style { Once, Loop, PingPong };
  float duration = 0.3f;
  Style style = Style::Once;
  float delay = 0;
  Ease ease = Ease::Linear;
  bool ignoreTimeScale = true;   // interface tweens run while the game is paused
  std::function<void()> onFinished;

  // Back to the start of the current direction (factor 0 forward, 1 in reverse), applied at once;
  // the delay counts again.
  void ResetToBeginning();
  // Run on from the present factor; the time of the frame in which a run starts does not count,
  // and `delay` is waited first whenever a run starts anew (after a reset, a finish or a switch-off).
  void PlayForward();
  void PlayReverse();
  void Play(bool forward) { forward ? PlayForward() : PlayReverse(); }
  // Jumps to a factor 0..1 (0 = from, 1 = to) without playing.
  void Sample(float factor);
  float factor() const { return factor_; }
  bool forward() const { return forward_; }

 protected:
  virtual void Apply(float easedFactor) = 0;
  void LateUpdate() override;
  void OnEnable() override;  // a tween switched on plays (from where it is)
  void OnDisable() override;

 private:
  friend void MoveTo(eng::GameObject& obj, eng::Vec3 localTarget, float seconds);
  void BeginRun();
  float factor_ = 0;
  float delayLeft_ = 0;
  bool forward_ = true;
  bool running_ = false;  // a run has begun (its delay is being waited or it is moving)
  int64_t startFrame_ = -1;
};

// Moves a transform's local position.
class TweenPosition : public Tweener {
 public:
  eng::Vec3 from{}, to{};
  eng::Transform* target = nullptr;  // own transform when null
  // The tween MoveTo drives; a scene may add one beforehand so that no component is added in play.
  bool forMoveTo = false;

 protected:
  void Apply(float f) override;
};

class TweenScale : public Tweener {
 public:
  eng::Vec3 from{1, 1, 1}, to{1, 1, 1};
  eng::Transform* target = nullptr;

 protected:
  void Apply(float f) override;
};

// Anything that has a colour and an alpha (labels, sprites, widgets) implements this.
class Tintable {
 public:
  virtual ~Tintable() = default;
  virtual eng::Color GetTint() const = 0;
  virtual void SetTint(eng::Color c) = 0;
};

// The first component of the object that is Tintable, or null.
Tintable* FindTintable(const eng::GameObject& obj);

class TweenColor : public Tweener {
 public:
  eng::Color from = eng::Color::White(), to = eng::Color::White();
  Tintable* target = nullptr;  // the first Tintable on the object when null

 protected:
  void Apply(float f) override;

 private:
  Tintable* found_ = nullptr;
};

// Changes only the alpha of the tint.
class TweenAlpha : public Tweener {
 public:
  float from = 1, to = 1;
  Tintable* target = nullptr;  // the first Tintable on the object when null

 protected:
  void Apply(float f) override;

 private:
  Tintable* found_ = nullptr;
};

// Moves a transform to a world-independent local position with quadratic ease-out, replacing any
// move in progress; used for one-off glides (the scenery's move to the next stage marker).
// It drives the object's TweenPosition marked `forMoveTo` (adding one the first time), from the
// present local position, in game time; 0 seconds or less jumps at once.
void MoveTo(eng::GameObject& obj, eng::Vec3 localTarget, float seconds);

}  // namespace kit
