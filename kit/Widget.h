#pragma once
// The base of every interface widget: a renderer in the interface space (the 720 x 1280 virtual
// screen, pixels, y down) with a colour, an alpha that multiplies down the hierarchy, and a size.
//
// A widget is centred on its object's position. It draws with its object's world matrix, so moving,
// scaling or rotating a parent (a panel's grow tween) moves, scales and rotates everything below.
// On top of the transforms, a pressed button shrinks itself and everything below it a little (its
// visual scale); hit-testing ignores that visual scale and uses the transforms only.
//
// Alpha: `alpha` is this widget's alpha. What a widget finally draws with is its own alpha times
// the alpha every widget on each ancestor object passes down (usually its alpha; a disabled button
// passes down less so that its icon and text grey out with it). `color.a` is the widget's own fill
// opacity and does not pass down (a card at 96 % does not make its text 96 %).
//
// Tinting (kit::Tintable, for TweenColor and TweenAlpha): the tint is the colour's RGB with
// `alpha` as its A.
#include "engine/Draw.h"
#include "engine/Math.h"
#include "kit/Tween.h"

namespace kit {

class Widget : public eng::Renderer, public Tintable {
 public:
  Widget();

  eng::Color color = eng::Color::White();
  float alpha = 1;
  eng::Vec2 size{0, 0};  // local size in pixels, centred on the object's position

  eng::Color GetTint() const override { return {color.r, color.g, color.b, alpha}; }
  void SetTint(eng::Color c) override;

  // Where and how strongly the widget draws this frame.
  struct Placement {
    eng::Affine2 matrix;  // local pixels -> interface pixels, including pressed buttons' visual scale
    float alpha = 1;      // own alpha times what the ancestors pass down
  };
  Placement Resolve() const;
  float FinalAlpha() const { return Resolve().alpha; }

  // What this widget multiplies into the alpha of the widgets below it.
  virtual float PassedAlpha() const { return alpha; }
  // A visual scale about the object's origin applied to this object and all below it.
  virtual float VisualScale() const { return 1; }

  // Hit-testing (buttons, toggles, blockers): whether the widget takes pointer hits at all, and
  // whether an interface point lies on it. Uses the transforms, not the visual scale.
  virtual bool CatchesPointer() const { return false; }
  virtual bool HitTest(eng::Vec2 point) const;

  // `c` with its alpha multiplied by `a`.
  static eng::Color Faded(eng::Color c, float a) { return {c.r, c.g, c.b, c.a * a}; }
};

// A widget that draws nothing: a panel's root or any group whose alpha should fade its children.
class Group : public Widget {
 public:
  void Emit(eng::DrawList&) const override {}
};

// Swallows pointer hits so that nothing drawn below it (earlier, or on a lower layer) gets them:
// the back of a modal panel. With `fullScreen` it covers the whole screen whatever its transform;
// otherwise the rectangle `size` around its position. It may dim what is behind it with `color`
// (transparent by default).
class Blocker : public Widget {
 public:
  Blocker();
  bool fullScreen = true;
  eng::Vec2 screenSize{720, 1280};

  void Emit(eng::DrawList& out) const override;
  bool CatchesPointer() const override { return true; }
  bool HitTest(eng::Vec2 point) const override;
};

// A component that can shut the pointer off for its object and everything below it, such as a
// panel's close animation: a button under a closed gate still catches the pointer (a tap on it
// never falls through) but takes no press, gives no click and cannot be tapped by name.
class PointerGate {
 public:
  virtual ~PointerGate() = default;
  virtual bool PointerOpen() const = 0;
};

// Whether a closed gate sits on the widget's object or on one above it.
bool UnderClosedGate(const Widget& w);

// Shape tests of an interface point against a shape centred on the origin of `world`'s local space.
// A matrix that squashes to nothing (a panel scaled to 0) contains no point.
bool HitRect(const eng::Affine2& world, eng::Vec2 size, eng::Vec2 point);
bool HitEllipse(const eng::Affine2& world, eng::Vec2 size, eng::Vec2 point);

}  // namespace kit
