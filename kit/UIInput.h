#pragma once
// Pointer input for the widgets. Put one on a scene object; while it is enabled it runs at the
// input step of each frame (before Start and Update), reads the frame's pointer events from
// eng::Input in the order they came and sends them to the buttons.
//
// Pointer positions are virtual screen pixels (720 x 1280, y down); the platform converts window
// pixels before feeding eng::Input. They reach the widgets through the interface camera, as the
// renderer maps the widgets the other way: with no interface camera the interface space is the
// virtual screen itself.
//
// Which widget gets a pointer: among the widgets that catch the pointer (buttons, toggles,
// blockers) that are enabled, visible and on an object active in the hierarchy, the one drawn on
// top at that point (higher space, then higher layer, then later in scene order: the draw order).
// A blocker, or a disabled button, on top swallows the pointer.
//
//   down on a button   -> the button is held: onPress(true)
//   move while held    -> the button shows pressed only while the pointer is over it
//   up                 -> onPress(false); onClick when the release is over the held button and the
//                         held button is still the one on top there
// The held button stays held when the pointer leaves it. A lost release (the pointer is not held
// any more at the end of the frame's events) releases it without a click.
#include <string>
#include <string_view>
#include <vector>

#include "engine/Object.h"
#include "kit/Button.h"

namespace kit {

class UIInput : public eng::Component, public eng::FrameHook {
 public:
  ~UIInput() override;

  // A virtual screen point in interface coordinates (through the scene's interface camera, if any).
  static eng::Vec2 ScreenToInterface(const eng::Scene& scene, eng::Vec2 screen);
  // The topmost pointer-catching widget at an interface point, or null.
  static Widget* HitTest(const eng::Scene& scene, eng::Vec2 point);

  // The topmost active, visible and enabled button called `name`, or null.
  static Button* FindButton(const eng::Scene& scene, std::string_view name);
  // For scripts ("tap title.play"): presses and releases that button as a tap would, with a click.
  // False, and nothing happens, when there is no such button or when a blocker drawn above it
  // covers its centre (an open modal panel).
  static bool Tap(eng::Scene& scene, std::string_view name);
  static bool Tap(std::string_view name);  // in eng::Scene::Current()
  // Whether a touch on `b` would reach it now, as Tap asks: it is active, visible and enabled, and
  // no blocker drawn above it covers its centre.
  static bool Reachable(const eng::Scene& scene, const Button& b);
  // The named buttons that could be tapped now, in scene order, in one pass over the scene (the
  // keyboard's highlight moves among them). `out` is cleared first; its room is kept.
  static void ReachableButtons(const eng::Scene& scene, std::vector<Button*>& out);
  // Names of the buttons that could be tapped now, in scene order (for error messages).
  static void TappableNames(const eng::Scene& scene, std::vector<std::string>& out);
  static std::string TappableList(const eng::Scene& scene);  // "a, b, c"

  Button* held() const { return held_; }
  void Step(eng::Scene& scene) override;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class Button;
  void Forget(Button* b);
  void Hold(Button* b);
  void Drop();  // releases the held button without events

  Button* held_ = nullptr;
  eng::Scene* hooked_ = nullptr;
};

}  // namespace kit
