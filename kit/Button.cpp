/*
 * Keeps a button's pressed state, turns presses and releases into callbacks, and draws the
 * background for that state. Press and Release both change the state before calling out, so a
 * handler that calls the same method again finds nothing to do. Release and OnDisable also tell
 * the input holding the press to let go of it.
 */
#include "kit/Button.h"

#include <algorithm>

#include "kit/UIInput.h"

namespace kit {

Button::Button() {
  size = {200, 80};
  color = eng::Color::Hex(0xFFB627);
}

void Button::Press() {
  if (pressed_ || !isEnabled) return;
  pressed_ = true;
  over_ = true;
  if (onPress) onPress(true);
}

void Button::Release(bool click) {
  if (!pressed_) return;
  pressed_ = false;
  over_ = false;
  if (holder_) holder_->Forget(this);
  if (onPress) onPress(false);
  // The release handler may have switched the button off or disabled it: then there is no click.
  if (click && isEnabled && isActiveAndEnabled()) Clicked();
}

void Button::Clicked() {
  if (onClick) onClick();
}

void Button::OnDisable() {
  pressed_ = false;
  over_ = false;
  // onPress(false) is not called here, so a handler that started something on the press must also
  // end it some other way.
  if (holder_) holder_->Forget(this);
}

bool Button::HitTest(eng::Vec2 point) const {
  const eng::Affine2 m = transform().WorldMatrix();
  return shape == Shape::Circle ? HitEllipse(m, size, point) : HitRect(m, size, point);
}

eng::Color Button::StateColor(eng::Color base) const {
  eng::Color t = !isEnabled ? disabledTint : (showsPressed() ? pressedTint : eng::Color::White());
  return {base.r * t.r, base.g * t.g, base.b * t.b, base.a * t.a};
}

void Button::Emit(eng::DrawList& out) const {
  const Placement p = Resolve();
  const eng::Color fill = Faded(StateColor(color), p.alpha);
  // The rim takes only the alpha of the disabled tint: an opaque outline fades to 0.6 by default,
  // but its colour stays the same, pressed or not.
  const eng::Color rim = Faded(outline, p.alpha * (isEnabled ? 1.0f : disabledTint.a));
  if (fill.a <= 0 && rim.a <= 0) return;
  const eng::Vec2 sc = p.matrix.Scale();
  // The smaller axis scale keeps rim and corners even when the scale is uneven: at scale (2, 1) a
  // corner radius of 24 stays 24.
  const float k = std::min(sc.x, sc.y);
  const float rimWidth = rim.a > 0 ? outlineWidth * k : 0;
  if (shape == Shape::Circle) {
    out.Circle(space, layer, p.matrix.Translation(), 0.5f * std::min(size.x * sc.x, size.y * sc.y), fill, rim,
               rimWidth);
  } else {
    out.RoundRect(space, layer, p.matrix.Translation(), {size.x * sc.x, size.y * sc.y}, cornerRadius * k, fill, rim,
                  rimWidth, p.matrix.RotationDeg());
  }
}

}  // namespace kit
