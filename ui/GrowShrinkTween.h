#pragma once
// The open and close animation of a pop-up panel: scales one object along an easing curve over
// normalised time (TimeScale units per second of game time) and calls back when it is done.
// Growing pops the panel up from nothing with an overshoot; shrinking takes it down linearly.
// While it shrinks, the buttons on its object and below take no taps: a panel on its way out
// cannot be used a second time (a double click on its button pays and moves on once). A shrink
// while the game's time stands still (a service's screen such as an interstitial covers the game)
// ends at once, so the panel is not left to shrink over what comes after the screen closes.
#include <functional>
#include <vector>

#include "engine/Math.h"
#include "engine/Object.h"
#include "kit/Widget.h"

// A curve of keys (time, value, in and out tangent); between two keys the value follows the
// cubic Hermite segment of their value and tangents. Before the first and after the last key
// the curve clamps (Once) or repeats its time range (Loop).
class EaseCurve {
 public:
  enum class WrapMode { Once, Loop };
  struct Key {
    float time = 0;
    float value = 0;
    float inTangent = 0;
    float outTangent = 0;
  };

  EaseCurve() = default;
  explicit EaseCurve(std::vector<Key> keys) : keys_(std::move(keys)) {}

  // Straight line from (t0, v0) to (t1, v1).
  static EaseCurve Linear(float t0, float v0, float t1, float v1);

  float Evaluate(float t) const;
  const std::vector<Key>& keys() const { return keys_; }

  WrapMode preWrapMode = WrapMode::Once;
  WrapMode postWrapMode = WrapMode::Once;

 private:
  std::vector<Key> keys_;
};

// A box on the interface's screen (pixels, y down).
struct ScreenBox {
  float left = 0, top = 0, right = 0, bottom = 0;
  bool empty() const { return right < left || bottom < top; }
  bool Inside(const ScreenBox& area) const {
    return left >= area.left && top >= area.top && right <= area.right && bottom <= area.bottom;
  }
};

class GrowShrinkTween : public eng::Component, public kit::PointerGate {
 public:
  enum class eOperationState { none = 0, grow = 1, shrink = 2 };
  using CallBackEnd = std::function<void()>;

  GrowShrinkTween();

  eOperationState Operation = eOperationState::none;
  double mStartTime = 0;             // game time at which the running operation started
  eng::Transform* Target = nullptr;  // the tween's own object when empty
  EaseCurve GrowEaseCurve;           // pops up to about 1.52, settles at 1
  EaseCurve ShrinkEaseCurve;         // 1 down to 0
  float TimeScale = 2;               // normalised time per second: each animation takes 0.5 s
  CallBackEnd ShowEndFunc;
  CallBackEnd HideEndFunc;
  eng::Vec3 m_InitScl{1, 1, 1};  // the target's scale when the tween was first brought up

  void Show(CallBackEnd _onShowEnd);
  void Hide(CallBackEnd _onHideEnd);
  static void FixEaseFunction(EaseCurve& curve);
  bool PointerOpen() const override { return Operation != eOperationState::shrink; }

  // The curve the panels use unless the scene gives another.
  static EaseCurve DefaultGrowCurve();
  static EaseCurve DefaultShrinkCurve();
  // The default grow with its swings made smaller so that the largest value is `peak`: up from
  // nothing past full size, back under it, a smaller swing over it and settled, at the same times.
  // A peak at or above the default's gives the default.
  static EaseCurve GrowCurveWithPeak(float peak);

  // What the target and everything on it that is on draws over, on screen, now (the boxes of its
  // widgets; an empty box when none is on).
  ScreenBox TargetBounds() const;
  // Gives the grow the largest swing (at most the default's) at which the target, grown about its
  // position from its present bounds, stays inside `area` on every frame.
  void FitGrowInside(const ScreenBox& area);

 protected:
  void Awake() override;
  void Update() override;

 private:
  // Takes the target and its scale the first time it is needed.
  void Prepare();
  bool m_bPrepared = false;
};
