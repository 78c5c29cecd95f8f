#pragma once
// An on/off switch drawn as a pill: a track in `onColor` or `offColor` with a round knob that
// slides to the right when on. A click flips it (it is a button: name, isEnabled and the press
// events work as for any button; onClick comes after onChange).
//
// Toggles with the same non-zero `group` in a scene form a set of tabs: switching one on switches
// the others off, and clicking the one that is on leaves it on.
//
// `startsActive` is the value the toggle has when it is first awoken (a scene's initial state),
// unless Set was called before.
#include <functional>

#include "kit/Button.h"

namespace kit {

class Toggle : public Button {
 public:
  Toggle();

  bool startsActive = false;
  int group = 0;
  eng::Color onColor = eng::Color::Hex(0x6C63FF);
  eng::Color offColor = eng::Color::Hex(0xB8B5CC);
  eng::Color knobColor = eng::Color::White();
  float knobInset = 4;       // gap between the knob and the track's edge
  float slideSeconds = 0.12f;  // knob travel time (interface time, runs while paused)

  std::function<void(bool value)> onChange;

  bool value() const { return value_; }
  // Sets the value; onChange fires when it changes and `notify` is true. Switching a grouped
  // toggle on switches the rest of its group off (each of those tells its own onChange).
  void Set(bool value, bool notify = true);
  // Where the knob is drawn, 0 (off, left) .. 1 (on, right).
  float knob() const { return knob_; }

  void Emit(eng::DrawList& out) const override;

 protected:
  void Clicked() override;
  void Awake() override;
  void Update() override;

 private:
  void SetOne(bool value, bool notify);
  bool value_ = false;
  bool valueSet_ = false;
  float knob_ = 0;
};

}  // namespace kit
