#include "ui/GrowShrinkTween.h"

#include <algorithm>
#include <cmath>

#include "engine/Time.h"

EaseCurve EaseCurve::Linear(float t0, float v0, float t1, float v1) {
  const float slope = t1 != t0 ? (v1 - v0) / (t1 - t0) : 0.0f;
  return EaseCurve({{t0, v0, 0, slope}, {t1, v1, slope, 0}});
}

float EaseCurve::Evaluate(float t) const {
  if (keys_.empty()) return 0;
  if (keys_.size() == 1 || !std::isfinite(t)) return keys_.front().value;
  const float first = keys_.front().time;
  const float last = keys_.back().time;
  const float span = last - first;
  if (t < first) {
    if (preWrapMode == WrapMode::Loop && span > 0)
      t = last - std::fmod(first - t, span);
    else
      return keys_.front().value;
  } else if (t > last) {
    if (postWrapMode == WrapMode::Loop && span > 0)
      t = first + std::fmod(t - first, span);
    else
      return keys_.back().value;
  }
  for (size_t i = 0; i + 1 < keys_.size(); ++i) {
    const Key& a = keys_[i];
    const Key& b = keys_[i + 1];
    if (t > b.time) continue;
    const float dt = b.time - a.time;
    if (dt <= 0) return b.value;
    const float s = (t - a.time) / dt;
    const float s2 = s * s, s3 = s2 * s;
    const float h00 = 2 * s3 - 3 * s2 + 1;
    const float h10 = s3 - 2 * s2 + s;
    const float h01 = -2 * s3 + 3 * s2;
    const float h11 = s3 - s2;
    return h00 * a.value + h10 * dt * a.outTangent + h01 * b.value + h11 * dt * b.inTangent;
  }
  return keys_.back().value;
}

GrowShrinkTween::GrowShrinkTween()
    : GrowEaseCurve(DefaultGrowCurve()), ShrinkEaseCurve(DefaultShrinkCurve()) {}

EaseCurve GrowShrinkTween::DefaultGrowCurve() {
  return EaseCurve({{0.0f, 0.0f, 0, 0},
                    {0.2861f, 1.5205f, 0, 0},
                    {0.5302f, 0.8147f, 0, 0},
                    {0.7786f, 1.0824f, 0, 0},
                    {1.0f, 1.0f, 0, 0}});
}

EaseCurve GrowShrinkTween::DefaultShrinkCurve() { return EaseCurve::Linear(0, 1, 1, 0); }

void GrowShrinkTween::FixEaseFunction(EaseCurve& curve) {
  curve.preWrapMode = EaseCurve::WrapMode::Once;
  curve.postWrapMode = EaseCurve::WrapMode::Once;
}

void GrowShrinkTween::Prepare() {
  if (m_bPrepared) return;
  m_bPrepared = true;
  if (!Target) Target = &transform();
  m_InitScl = Target->localScale;
}

void GrowShrinkTween::Awake() {
  Prepare();
  if (Operation == eOperationState::none) SetEnabled(false);
}

void GrowShrinkTween::Show(CallBackEnd _onShowEnd) {
  Prepare();
  SetEnabled(true);
  mStartTime = eng::Time::time;
  Operation = eOperationState::grow;
  ShowEndFunc = std::move(_onShowEnd);
  FixEaseFunction(GrowEaseCurve);
  // Starts from the curve's first value so the panel does not flash at full size for a frame.
  Target->localScale = m_InitScl * GrowEaseCurve.Evaluate(0);
}

void GrowShrinkTween::Hide(CallBackEnd _onHideEnd) {
  Prepare();
  SetEnabled(true);
  mStartTime = eng::Time::time;
  Operation = eOperationState::shrink;
  HideEndFunc = std::move(_onHideEnd);
  FixEaseFunction(ShrinkEaseCurve);
}

void GrowShrinkTween::Update() {
  float t = static_cast<float>((eng::Time::time - mStartTime) * TimeScale);
  // The game's time stands still only while a service's screen covers the game (an interstitial,
  // the achievements): a panel shrinking away under it is gone at once. Left to run, its shrink would play after the card
  // closes, over whatever came next (the fail card over the restarted stage).
  if (Operation == eOperationState::shrink && eng::Time::timeScale <= 0) t = std::max(t, 1.0f);
  const EaseCurve* curve = nullptr;
  const CallBackEnd* end = nullptr;
  switch (Operation) {
    case eOperationState::grow:
      curve = &GrowEaseCurve;
      end = &ShowEndFunc;
      break;
    case eOperationState::shrink:
      curve = &ShrinkEaseCurve;
      end = &HideEndFunc;
      break;
    case eOperationState::none:
      return;
  }
  Target->localScale = m_InitScl * curve->Evaluate(t);
  if (t >= 1) {
    Operation = eOperationState::none;
    // Copied: the callback may start the next operation and replace the stored one.
    CallBackEnd fn = *end;
    if (fn) fn();
    if (Operation == eOperationState::none) SetEnabled(false);
  }
}
