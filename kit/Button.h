#pragma once
// A button: a hit area (a rectangle of `size`, or the ellipse inside it) that kit::UIInput sends
// presses and releases to.
//
// Events, in order, for a press on the button and a release anywhere:
//   onPress(true)   when the pointer goes down on it
//   onPress(false)  when the pointer goes up, wherever that is
//   onClick()       right after, when the release is on the button and nothing else now lies on top
// A button that is switched off (or destroyed) while held forgets the press without a release.
//
// Looks: a background shape in `color` (transparent for an invisible hit area, such as a hold area
// covering half the screen), multiplied by `pressedTint` while held with the pointer over it, or
// by `disabledTint` while `isEnabled` is false. While held it draws itself and everything below it
// at `pressedScale`. A disabled button reacts to nothing but still catches the pointer, so a tap on
// it never falls through to what lies behind it; its children fade with `disabledTint.a`.
//
// `name` is how scripts find the button ("title.play", see UIInput::Tap).
#include <functional>
#include <string>

#include "kit/Widget.h"

namespace kit {

class UIInput;

class Button : public Widget {
 public:
  enum class Shape { Rect, Circle };

  Button();

  std::string name;
  Shape shape = Shape::Rect;
  float cornerRadius = 24;
  eng::Color outline = eng::Color::Clear();
  float outlineWidth = 0;
  bool isEnabled = true;
  float pressedScale = 0.95f;
  eng::Color pressedTint{0.85f, 0.85f, 0.85f, 1};
  eng::Color disabledTint{0.6f, 0.6f, 0.6f, 0.6f};

  std::function<void(bool isPressed)> onPress;
  std::function<void()> onClick;

  // Held by the pointer (from the press until the release).
  bool pressed() const { return pressed_; }
  // Held with the pointer over it: the pressed look.
  bool showsPressed() const { return pressed_ && over_; }

  // The events as UIInput sends them; also usable by scripts and tests.
  void Press();
  void Release(bool click);
  void SetPointerOver(bool over) { over_ = over; }

  float PassedAlpha() const override { return isEnabled ? alpha : alpha * disabledTint.a; }
  float VisualScale() const override { return showsPressed() ? pressedScale : 1.0f; }
  bool CatchesPointer() const override { return true; }
  bool HitTest(eng::Vec2 point) const override;
  void Emit(eng::DrawList& out) const override;

 protected:
  // A click: calls onClick. Toggles flip their value first.
  virtual void Clicked();
  // The colour the background draws with, before the final alpha.
  eng::Color StateColor(eng::Color base) const;
  void OnDisable() override;

 private:
  friend class UIInput;
  bool pressed_ = false;
  bool over_ = false;
  UIInput* holder_ = nullptr;  // the input that holds the press
};

}  // namespace kit
