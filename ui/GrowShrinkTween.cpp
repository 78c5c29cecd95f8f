#include "ui/GrowShrinkTween.h"

#include <algorithm>
#include <cmath>

#include "engine/Time.h"
#include "kit/Label.h"
#include "kit/Widget.h"

EaseCurve EaseCurve::Linear(float t0, float v0, float t1, float v1) {
  const float slope = t1 != t0 ? (v1 - v0) / (t1 - t0) : 0.0f;
  // Equal slopes at both ends make the cubic a straight line: from (0, 1) to (1, 0) the slope is
  // -1 and t = 0.25 gives 0.75.
  return EaseCurve({{t0, v0, 0, slope}, {t1, v1, slope, 0}});
}

float EaseCurve::Evaluate(float t) const {
  if (keys_.empty()) return 0;
  if (keys_.size() == 1 || !std::isfinite(t)) return keys_.front().value;
  const float first = keys_.front().time;
  const float last = keys_.back().time;
  const float span = last - first;
  if (t < first) {
    // With keys from 0 to 1, looping turns t = -0.25 into 0.75.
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
    // Keys must be in ascending time: the first segment ending at or after t is used.
    if (t > b.time) continue;
    const float dt = b.time - a.time;
    // Two keys at one time make a step, and dt must not divide below.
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

EaseCurve GrowShrinkTween::GrowCurveWithPeak(float peak) {
  EaseCurve curve = DefaultGrowCurve();
  std::vector<EaseCurve::Key> keys = curve.keys();
  float top = 0;
  for (const EaseCurve::Key& k : keys) top = std::max(top, k.value);
  if (!(peak < top)) return curve;
  // Every key after the start keeps its side of full size, nearer to it by one factor. The keys
  // have flat tangents, so the curve never passes its keys' values and the peak key is the top.
  const float k = std::max(peak - 1.0f, 0.0f) / (top - 1.0f);
  for (size_t i = 1; i < keys.size(); ++i) keys[i].value = 1.0f + (keys[i].value - 1.0f) * k;
  return EaseCurve(std::move(keys));
}

namespace {

void AddBox(ScreenBox& box, bool& any, const eng::Affine2& m, eng::Vec2 size) {
  const eng::Vec2 h = size * 0.5f;
  const eng::Vec2 corners[4] = {{-h.x, -h.y}, {h.x, -h.y}, {h.x, h.y}, {-h.x, h.y}};
  for (const eng::Vec2& c : corners) {
    const eng::Vec2 p = m.Apply(c);
    if (!any) {
      box = {p.x, p.y, p.x, p.y};
      any = true;
    }
    box.left = std::min(box.left, p.x);
    box.right = std::max(box.right, p.x);
    box.top = std::min(box.top, p.y);
    box.bottom = std::max(box.bottom, p.y);
  }
}

void AddObject(const eng::GameObject& o, ScreenBox& box, bool& any) {
  if (!o.activeInHierarchy()) return;
  for (const auto& c : o.components()) {
    const auto* w = dynamic_cast<const kit::Widget*>(c.get());
    if (!w || !w->enabled()) continue;
    eng::Vec2 size = w->size;
    if (const auto* l = dynamic_cast<const kit::Label*>(w)) {
      // A label's box is its text where it has no fixed width or height.
      if (l->text().empty()) continue;
      size.x = size.x > 0 ? size.x : l->TextWidth();
      size.y = size.y > 0 ? size.y : l->FittedFontSize() * l->lineSpacing * static_cast<float>(l->LineCount());
    }
    if (size.x <= 0 || size.y <= 0) continue;
    AddBox(box, any, w->Resolve().matrix, size);
  }
  for (const eng::GameObject* child : o.children()) AddObject(*child, box, any);
}

}  // namespace

ScreenBox GrowShrinkTween::TargetBounds() const {
  const eng::Transform* target = Target ? Target : &transform();
  ScreenBox box{0, 0, -1, -1};
  bool any = false;
  AddObject(target->gameObject(), box, any);
  return box;
}

void GrowShrinkTween::FitGrowInside(const ScreenBox& area) {
  Prepare();
  const ScreenBox now = TargetBounds();
  if (now.empty()) return;
  const eng::Vec2 c = Target->position().xy();
  // The largest scale of the present bounds about the target's position that keeps each side in.
  float peak = DefaultGrowCurve().Evaluate(0.2861f);
  const auto side = [&peak](float limit, float centre, float edge) {
    if (edge == centre) return;
    const float s = (limit - centre) / (edge - centre);
    if (s > 0) peak = std::min(peak, s);
  };
  side(area.left, c.x, now.left);
  side(area.right, c.x, now.right);
  side(area.top, c.y, now.top);
  side(area.bottom, c.y, now.bottom);
  GrowEaseCurve = GrowCurveWithPeak(std::max(peak, 1.0f));
}

// Looping would wrap a last frame at t = 1.1 back to 0.1; clamping ends on the final key's value.
void GrowShrinkTween::FixEaseFunction(EaseCurve& curve) {
  curve.preWrapMode = EaseCurve::WrapMode::Once;
  curve.postWrapMode = EaseCurve::WrapMode::Once;
}

void GrowShrinkTween::Prepare() {
  if (m_bPrepared) return;
  m_bPrepared = true;
  if (!Target) Target = &transform();
  // Read only once, since a later reading could take a half-shrunk scale for the full size.
  m_InitScl = Target->localScale;
}

void GrowShrinkTween::Awake() {
  Prepare();
  // A Show or Hide made before Awake keeps running.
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
