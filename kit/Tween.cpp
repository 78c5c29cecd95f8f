/*
 * Advances a factor between 0 and 1 each frame, bends it through an easing curve and hands the
 * result to Apply, which writes a position, scale, colour or alpha. Playing and enabling both go
 * through BeginRun, which arms the delay and notes the starting frame once per run, while
 * resetting and disabling clear running_ so that the next run arms them again. MoveTo sets up the
 * same state by hand, so a new glide can replace one under way.
 */
#include "kit/Tween.h"

#include <utility>

#include "engine/Time.h"

namespace kit {

float ApplyEase(Ease e, float t) {
  t = eng::Clamp01(t);
  constexpr float c1 = 1.70158f, c3 = c1 + 1;
  switch (e) {
    case Ease::Linear: return t;
    case Ease::EaseInQuad: return t * t;
    case Ease::EaseOutQuad: return 1 - (1 - t) * (1 - t);
    case Ease::EaseInOutQuad: return t < 0.5f ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
    // Passes the end before settling: at t = 0.5, u is -0.5 and the result is 1 - 0.338 + 0.425,
    // about 1.09. EaseInBack dips to about -0.09 at the same t, so Apply must accept values
    // outside 0..1.
    case Ease::EaseOutBack: {
      const float u = t - 1;
      return 1 + c3 * u * u * u + c1 * u * u;
    }
    case Ease::EaseInBack: return c3 * t * t * t - c1 * t * t;
  }
  return t;
}

// ---------------- Tweener ----------------

void Tweener::BeginRun() {
  // LateUpdate calls this every frame; without the guard the delay would be armed again each time
  // and never run out.
  if (running_) return;
  running_ = true;
  delayLeft_ = delay;
  startFrame_ = eng::Time::frameCount;
}

void Tweener::ResetToBeginning() {
  running_ = false;
  factor_ = forward_ ? 0.0f : 1.0f;
  Apply(ApplyEase(ease, factor_));
}

void Tweener::PlayForward() {
  forward_ = true;
  BeginRun();
  SetEnabled(true);
}

void Tweener::PlayReverse() {
  forward_ = false;
  BeginRun();
  SetEnabled(true);
}

void Tweener::Sample(float f) {
  factor_ = eng::Clamp01(f);
  Apply(ApplyEase(ease, factor_));
}

void Tweener::OnEnable() { BeginRun(); }

void Tweener::OnDisable() { running_ = false; }

void Tweener::LateUpdate() {
  BeginRun();  // reset while enabled: the run starts again now
  float dt = 0;
  if (eng::Time::frameCount != startFrame_) dt = ignoreTimeScale ? eng::Time::unscaledDeltaTime : eng::Time::deltaTime;
  if (delayLeft_ > 0) {
    delayLeft_ -= dt;
    if (delayLeft_ > 0) return;
    // With 0.010 s of delay left and a step of 0.016 s, delayLeft_ is -0.006 and the tween moves
    // on by 0.006 s.
    dt = -delayLeft_;  // what is left of the frame after the delay
    delayLeft_ = 0;
  }
  if (duration <= 0) {
    factor_ = forward_ ? 1.0f : 0.0f;
  } else if (style != Style::Once) {
    // Past an end the rest of the step carries on: from the start again, or back the other way.
    float f = factor_ + (forward_ ? dt : -dt) / duration;
    // A step longer than the duration can cross several ends, hence a loop. A factor of 1.3
    // becomes 0.3 in Loop, and 0.7 heading back in PingPong.
    while (f > 1.0f || f < 0.0f) {
      if (style == Style::Loop) {
        f += f > 1.0f ? -1.0f : 1.0f;
      } else {
        f = f > 1.0f ? 2.0f - f : -f;
        forward_ = !forward_;
      }
    }
    factor_ = f;
    Apply(ApplyEase(ease, factor_));
    return;
  } else {
    factor_ = eng::Clamp01(factor_ + (forward_ ? dt : -dt) / duration);
  }
  Apply(ApplyEase(ease, factor_));
  // Tests the raw factor, since an eased value can pass 1 before the run is over.
  if (forward_ ? factor_ < 1.0f : factor_ > 0.0f) return;
  // Comes before the handler, so that a replay started there is not switched off again.
  SetEnabled(false);
  // The handler may replay this tween or replace the handler.
  if (onFinished) {
    // The local copy keeps the function alive while it runs, even if it assigns onFinished. It is
    // put back only when the handler set no new one.
    auto fn = std::move(onFinished);
    onFinished = nullptr;
    fn();
    if (!onFinished) onFinished = std::move(fn);
  }
}

// ---------------- tweens ----------------

void TweenPosition::Apply(float f) {
  eng::Transform* t = target ? target : &transform();
  t->localPosition = eng::Lerp(from, to, f);
}

void TweenScale::Apply(float f) {
  eng::Transform* t = target ? target : &transform();
  t->localScale = eng::Lerp(from, to, f);
}

Tintable* FindTintable(const eng::GameObject& obj) {
  for (const auto& c : obj.components())
    if (auto* t = dynamic_cast<Tintable*>(c.get())) return t;
  return nullptr;
}

void TweenColor::Apply(float f) {
  Tintable* t = target;
  if (!t) t = found_ ? found_ : (found_ = FindTintable(gameObject()));
  if (t) t->SetTint(eng::Lerp(from, to, f));
}

void TweenAlpha::Apply(float f) {
  Tintable* t = target;
  if (!t) t = found_ ? found_ : (found_ = FindTintable(gameObject()));
  if (!t) return;
  // Reads the tint afresh each time, so colour changes made elsewhere during the fade survive.
  eng::Color c = t->GetTint();
  c.a = eng::Lerp(from, to, f);
  t->SetTint(c);
}

void MoveTo(eng::GameObject& obj, eng::Vec3 localTarget, float seconds) {
  TweenPosition* tw = nullptr;
  for (const auto& c : obj.components())
    if (auto* p = dynamic_cast<TweenPosition*>(c.get()); p && p->forMoveTo) {
      tw = p;
      break;
    }
  if (!tw) {
    tw = obj.AddComponent<TweenPosition>();
    tw->forMoveTo = true;
  }
  tw->target = nullptr;
  tw->from = obj.transform.localPosition;
  tw->to = localTarget;
  tw->duration = seconds;
  tw->delay = 0;
  tw->ease = Ease::EaseOutQuad;
  tw->ignoreTimeScale = false;
  tw->onFinished = nullptr;
  tw->forward_ = true;
  // Makes BeginRun below arm the new delay and start frame even when a glide was already running.
  tw->running_ = false;
  if (seconds <= 0) {
    tw->factor_ = 1;
    obj.transform.localPosition = localTarget;
    tw->SetEnabled(false);
    return;
  }
  tw->factor_ = 0;
  tw->BeginRun();
  tw->SetEnabled(true);
}

}  // namespace kit
