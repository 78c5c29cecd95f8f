/*
 * Works out where a widget draws, how opaque it is and whether a point lies on it. Drawing goes
 * through Resolve, which climbs from the widget's object to the root and multiplies in each
 * level's scale and alpha; hit-testing takes the plain world matrix, so a button that shrinks when
 * pressed keeps its full touch area. Both shape tests first bring the point into the shape's own
 * space, where the bounds are simple.
 */
#include "kit/Widget.h"

namespace kit {
namespace {

// What the widgets on one object contribute to the widgets at and below it.
struct ObjectShare {
  float scale = 1;
  float alpha = 1;
};

// Several widgets on one object multiply: two that each pass an alpha of 0.5 leave 0.25 for the
// objects below.
ObjectShare ShareOf(const eng::GameObject& o) {
  ObjectShare s;
  const auto& comps = o.components();
  for (size_t i = 0; i < comps.size(); ++i) {
    if (const auto* w = dynamic_cast<const Widget*>(comps[i].get())) {
      s.scale *= w->VisualScale();
      s.alpha *= w->PassedAlpha();
    }
  }
  return s;
}

eng::Affine2 Scaled(const eng::Affine2& m, float s) {
  if (s == 1) return m;
  // Leaving tx and ty alone makes the scale work about the object's origin, so the object shrinks
  // in place.
  return {m.a * s, m.b * s, m.c * s, m.d * s, m.tx, m.ty};
}

}  // namespace

Widget::Widget() { space = eng::DrawSpace::Interface; }

void Widget::SetTint(eng::Color c) {
  color.r = c.r;
  color.g = c.g;
  color.b = c.b;
  alpha = c.a;
}

Widget::Placement Widget::Resolve() const {
  const eng::GameObject* o = &gameObject();
  Placement p;
  // Takes only the scale from its own object; the alpha passed by widgets beside this one counts
  // for lower objects, not here.
  p.matrix = Scaled(o->transform.LocalMatrix(), ShareOf(*o).scale);
  p.alpha = alpha;
  for (const eng::GameObject* q = o->parent(); q; q = q->parent()) {
    const ObjectShare s = ShareOf(*q);
    // The parent goes on the left, so a point passes through the innermost matrix first.
    p.matrix = Scaled(q->transform.LocalMatrix(), s.scale) * p.matrix;
    p.alpha *= s.alpha;
  }
  if (p.alpha < 0) p.alpha = 0;
  return p;
}

bool Widget::HitTest(eng::Vec2 point) const { return HitRect(transform().WorldMatrix(), size, point); }

// ---------------- shapes ----------------

namespace {
bool ToLocal(const eng::Affine2& m, eng::Vec2 point, eng::Vec2& local) {
  const float det = m.a * m.d - m.b * m.c;
  // Written as a negation so that a NaN determinant is refused along with those too near zero to
  // invert.
  if (!(det > 1e-12f || det < -1e-12f)) return false;
  local = m.Inverse().Apply(point);
  return true;
}
}  // namespace

bool UnderClosedGate(const Widget& w) {
  for (const eng::GameObject* o = &w.gameObject(); o; o = o->parent())
    for (const auto& c : o->components())
      if (auto* gate = dynamic_cast<const PointerGate*>(c.get()); gate && !gate->PointerOpen()) return true;
  return false;
}

bool HitRect(const eng::Affine2& world, eng::Vec2 size, eng::Vec2 point) {
  eng::Vec2 l;
  if (!ToLocal(world, point, l)) return false;
  return l.x >= -size.x * 0.5f && l.x <= size.x * 0.5f && l.y >= -size.y * 0.5f && l.y <= size.y * 0.5f;
}

bool HitEllipse(const eng::Affine2& world, eng::Vec2 size, eng::Vec2 point) {
  eng::Vec2 l;
  if (!ToLocal(world, point, l)) return false;
  if (size.x <= 0 || size.y <= 0) return false;
  const float nx = l.x / (size.x * 0.5f), ny = l.y / (size.y * 0.5f);
  return nx * nx + ny * ny <= 1.0f;
}

// ---------------- Blocker ----------------

Blocker::Blocker() { color = eng::Color::Clear(); }

void Blocker::Emit(eng::DrawList& out) const {
  const Placement p = Resolve();
  const eng::Color c = Faded(color, p.alpha);
  // A clear blocker draws nothing, yet HitTest still catches the pointer.
  if (c.a <= 0) return;
  if (fullScreen) {
    // The whole screen, seen through the interface camera if there is one.
    eng::Vec2 centre = screenSize * 0.5f, extent = screenSize;
    if (const eng::Camera* cam = eng::Camera::Find(scene(), eng::DrawSpace::Interface)) {
      centre = cam->ScreenToWorld(centre);
      const float ppu = cam->pixelsPerUnit < 0 ? -cam->pixelsPerUnit : cam->pixelsPerUnit;
      // At 2 pixels per unit, a 720 x 1280 screen spans 360 x 640 units. With zero the division is
      // skipped and the extent stays in pixels.
      if (ppu > 0) extent = screenSize / ppu;
    }
    out.RoundRect(space, layer, centre, extent, 0, c);
    return;
  }
  const eng::Vec2 s = p.matrix.Scale();
  out.RoundRect(space, layer, p.matrix.Translation(), {size.x * s.x, size.y * s.y}, 0, c, eng::Color::Clear(), 0,
                p.matrix.RotationDeg());
}

bool Blocker::HitTest(eng::Vec2 point) const {
  if (fullScreen) return true;
  return HitRect(transform().WorldMatrix(), size, point);
}

}  // namespace kit
