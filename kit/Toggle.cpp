/*
 * Holds an on/off value and slides a knob towards it. Clicks go through Set, which first switches
 * off the others in the same group; SetOne stores the value and calls onChange, Update moves knob_
 * over the following frames, and Emit takes both the track colour and the knob position from
 * knob_.
 */
#include "kit/Toggle.h"

#include <algorithm>

#include "engine/Time.h"

namespace kit {

Toggle::Toggle() {
  size = {104, 56};
  color = eng::Color::White();
}

void Toggle::Awake() {
  if (!valueSet_) {
    value_ = startsActive;
    valueSet_ = true;
  }
  knob_ = value_ ? 1.0f : 0.0f;
}

void Toggle::SetOne(bool v, bool notify) {
  // Marked even when nothing changes, so a Set(false) made before Awake is not replaced by
  // startsActive.
  valueSet_ = true;
  if (v == value_) return;
  value_ = v;
  if (!isActiveAndEnabled()) knob_ = v ? 1.0f : 0.0f;  // no frames to slide in
  if (notify && onChange) onChange(v);
}

void Toggle::Set(bool v, bool notify) {
  if (v && group != 0) {
    const auto& objects = gameObject().scene().objects();
    for (size_t i = 0; i < objects.size(); ++i) {
      const eng::GameObject* o = objects[i].get();
      if (o->destroyed()) continue;
      const auto& comps = o->components();
      for (size_t k = 0; k < comps.size(); ++k) {
        auto* t = dynamic_cast<Toggle*>(comps[k].get());
        // The others go off before this one goes on, so their onChange calls come first.
        if (t && t != this && t->group == group && t->value_) t->SetOne(false, notify);
      }
    }
  }
  SetOne(v, notify);
}

void Toggle::Clicked() {
  // In a group the active toggle cannot be clicked off; the click itself still counts.
  if (group != 0 && value_) {
    Button::Clicked();
    return;
  }
  // Set runs first, so the button's click handling already finds the new value.
  Set(!value_);
  Button::Clicked();
}

void Toggle::Update() {
  const float target = value_ ? 1.0f : 0.0f;
  if (knob_ == target) return;
  const float step = slideSeconds > 0 ? eng::Time::unscaledDeltaTime / slideSeconds : 1.0f;
  // Clamping to the target makes the knob land on it exactly, which the equality test above relies
  // on to stop.
  knob_ = knob_ < target ? std::min(target, knob_ + step) : std::max(target, knob_ - step);
}

void Toggle::Emit(eng::DrawList& out) const {
  const Placement p = Resolve();
  if (p.alpha <= 0) return;
  const eng::Color track = Faded(StateColor(eng::Lerp(offColor, onColor, knob_)), p.alpha);
  const eng::Color knobFill = Faded(StateColor(knobColor), p.alpha);
  const eng::Vec2 sc = p.matrix.Scale();
  const float h = size.y, w = std::max(size.x, size.y);
  out.RoundRect(space, layer, p.matrix.Translation(), {w * sc.x, h * sc.y}, 0.5f * h * std::min(sc.x, sc.y), track,
                eng::Color::Clear(), 0, p.matrix.RotationDeg());
  const float r = std::max(0.0f, 0.5f * h - knobInset);
  // At 104 by 56 the travel is 24, so the knob's centre moves from -24 to 24.
  const float travel = 0.5f * w - 0.5f * h;
  const eng::Vec2 at = p.matrix.Apply({eng::Lerp(-travel, travel, knob_), 0});
  out.Circle(space, layer, at, r * std::min(sc.x, sc.y), knobFill);
}

}  // namespace kit
