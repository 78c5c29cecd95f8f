/*
 * Turns the frame's pointer events, or a button's name given by a script, into presses and
 * releases on buttons. Every lookup rests on one walk over the scene that visits the live
 * pointer-catching widgets and gives each its place in the draw order; the helpers differ only in
 * what they keep from that walk. Pointer events go by the topmost widget under a point, while
 * lookups by name go by the button's centre and any blocker above it. Across frames the state is
 * one held button, linked both ways with its holder, and it lasts from the down event until the
 * release or until this component is disabled.
 */
#include "kit/UIInput.h"

#include "engine/Input.h"
#include "kit/Widget.h"

namespace kit {
namespace {

// A widget's place in the draw order.
struct Place {
  int space = -1;
  int layer = 0;
  size_t index = 0;  // object's position in the scene, then the component's
  // Compares space first, then layer, then index: layer 2 at index 5 is above layer 1 at index 40.
  // It is also true for a place against itself, so callers looking for something strictly above
  // must rule out the equal index.
  bool operator>=(const Place& o) const {
    if (space != o.space) return space > o.space;
    if (layer != o.layer) return layer > o.layer;
    return index >= o.index;
  }
};

bool Live(const Widget* w) { return w->enabled() && w->visible && w->gameObject().activeInHierarchy(); }

// Calls fn(widget, place) for every live pointer-catching widget in draw-collection order.
template <class Fn>
void ForEachCatcher(const eng::Scene& scene, Fn&& fn) {
  const auto& objects = scene.objects();
  size_t index = 0;
  for (size_t i = 0; i < objects.size(); ++i) {
    const eng::GameObject* o = objects[i].get();
    if (o->destroyed() || !o->activeInHierarchy()) {
      // Skipped objects still use up their components' indices. With objects of 3, 2 (inactive)
      // and 4 components, the third object starts at index 5.
      index += o->components().size();
      continue;
    }
    const auto& comps = o->components();
    for (size_t k = 0; k < comps.size(); ++k, ++index) {
      auto* w = dynamic_cast<Widget*>(comps[k].get());
      if (!w || !w->CatchesPointer() || !Live(w)) continue;
      fn(w, Place{static_cast<int>(w->space), w->layer, index});
    }
  }
}

struct Found {
  Widget* widget = nullptr;
  Place place;
};

Found TopAt(const eng::Scene& scene, eng::Vec2 point) {
  Found best;
  ForEachCatcher(scene, [&](Widget* w, const Place& p) {
    // The order is checked before the hit test, so only a widget that would replace the present
    // best is tested.
    if ((!best.widget || p >= best.place) && w->HitTest(point)) best = {w, p};
  });
  return best;
}

// A button that takes a press now: switched on and not on a panel on its way out.
bool TakesPress(const Button& b) { return b.isEnabled && !UnderClosedGate(b); }

bool Tappable(const Button* b) { return !b->name.empty() && TakesPress(*b); }

// Whether a blocker drawn above `place` covers `point`.
bool BlockedAt(const eng::Scene& scene, const Place& place, eng::Vec2 point) {
  bool blocked = false;
  ForEachCatcher(scene, [&](Widget* w, const Place& p) {
    // The widget asked about is met in this walk too, and its index tells it apart. This relies on
    // `place` coming from a walk over the same, unchanged scene.
    if (blocked || !(p >= place) || p.index == place.index) return;
    if (dynamic_cast<Blocker*>(w) && w->HitTest(point)) blocked = true;
  });
  return blocked;
}

Found FindNamed(const eng::Scene& scene, std::string_view name) {
  Found best;
  ForEachCatcher(scene, [&](Widget* w, const Place& p) {
    auto* b = dynamic_cast<Button*>(w);
    if (b && Tappable(b) && b->name == name && (!best.widget || p >= best.place)) best = {b, p};
  });
  return best;
}

}  // namespace

UIInput::~UIInput() {
  // The held button points back here, so that pointer must not outlive this object.
  if (held_) held_->holder_ = nullptr;
}

eng::Vec2 UIInput::ScreenToInterface(const eng::Scene& scene, eng::Vec2 screen) {
  const eng::Camera* cam = eng::Camera::Find(scene, eng::DrawSpace::Interface);
  return cam ? cam->ScreenToWorld(screen) : screen;
}

Widget* UIInput::HitTest(const eng::Scene& scene, eng::Vec2 point) { return TopAt(scene, point).widget; }

Button* UIInput::FindButton(const eng::Scene& scene, std::string_view name) {
  return static_cast<Button*>(FindNamed(scene, name).widget);
}

bool UIInput::Tap(eng::Scene& scene, std::string_view name) {
  const Found f = FindNamed(scene, name);
  if (!f.widget) return false;
  auto* b = static_cast<Button*>(f.widget);
  // The matrix's translation is the object's origin, which is the widget's centre.
  if (BlockedAt(scene, f.place, b->transform().WorldMatrix().Translation())) return false;
  b->Press();
  b->Release(true);
  return true;
}

bool UIInput::Reachable(const eng::Scene& scene, const Button& b) {
  if (!TakesPress(b)) return false;
  bool live = false;
  Place place;
  ForEachCatcher(scene, [&](Widget* w, const Place& p) {
    // A button that is inactive, hidden or not in this scene is never met, so `live` stays false.
    // Unlike Tap, this does not need the button to have a name.
    if (w != &b) return;
    live = true;
    place = p;
  });
  return live && !BlockedAt(scene, place, b.transform().WorldMatrix().Translation());
}

bool UIInput::Tap(std::string_view name) {
  eng::Scene* s = eng::Scene::Current();
  return s && Tap(*s, name);
}

void UIInput::TappableNames(const eng::Scene& scene, std::vector<std::string>& out) {
  // Appends to `out` without clearing it, and walks the scene again for each tappable button.
  ForEachCatcher(scene, [&](Widget* w, const Place& p) {
    auto* b = dynamic_cast<Button*>(w);
    if (b && Tappable(b) && !BlockedAt(scene, p, b->transform().WorldMatrix().Translation())) out.push_back(b->name);
  });
}

void UIInput::ReachableButtons(const eng::Scene& scene, std::vector<Button*>& out) {
  struct Placed {
    Widget* widget;
    Place place;
  };
  // Kept between calls, so that asking again costs no allocation.
  static std::vector<Placed> buttons, blockers;
  // The lists still hold the last call's pointers, which may be stale, so they are emptied before
  // use.
  buttons.clear();
  blockers.clear();
  ForEachCatcher(scene, [&](Widget* w, const Place& p) {
    // Buttons and blockers are gathered in a single walk and then compared with each other.
    if (auto* b = dynamic_cast<Button*>(w)) {
      if (Tappable(b)) buttons.push_back({b, p});
    } else if (dynamic_cast<Blocker*>(w)) {
      blockers.push_back({w, p});
    }
  });
  out.clear();
  for (const Placed& b : buttons) {
    const eng::Vec2 centre = b.widget->transform().WorldMatrix().Translation();
    bool blocked = false;
    for (const Placed& k : blockers)
      if (k.place >= b.place && k.place.index != b.place.index && k.widget->HitTest(centre)) {
        blocked = true;
        break;
      }
    if (!blocked) out.push_back(static_cast<Button*>(b.widget));
  }
}

std::string UIInput::TappableList(const eng::Scene& scene) {
  std::vector<std::string> names;
  TappableNames(scene, names);
  std::string list;
  for (size_t i = 0; i < names.size(); ++i) {
    if (i) list += ", ";
    list += names[i];
  }
  return list;
}

void UIInput::OnEnable() {
  // The scene is remembered so that the hook is later removed from the same one it was added to.
  hooked_ = &scene();
  hooked_->AddHook(eng::Scene::HookPhase::Input, this);
}

void UIInput::OnDisable() {
  Drop();
  if (hooked_) hooked_->RemoveHook(this);
  hooked_ = nullptr;
}

void UIInput::Hold(Button* b) {
  // Both ends of the link are set together here and cleared together in Forget.
  held_ = b;
  b->holder_ = this;
}

void UIInput::Forget(Button* b) {
  if (held_ != b) return;
  held_ = nullptr;
  b->holder_ = nullptr;
}

void UIInput::Drop() {
  if (!held_) return;
  Button* b = held_;
  Forget(b);
  // The flags are reset directly rather than through Release, so no handler runs.
  b->pressed_ = false;
  b->over_ = false;
}

void UIInput::Step(eng::Scene& scene) {
  const int n = eng::Input::PointerEventCount();
  for (int i = 0; i < n; ++i) {
    eng::PointerEvent ev = eng::Input::GetPointerEvent(i);
    ev.position = ScreenToInterface(scene, ev.position);
    switch (ev.type) {
      case eng::PointerEvent::Type::Down: {
        if (held_) held_->Release(false);  // a release we never saw
        auto* b = dynamic_cast<Button*>(TopAt(scene, ev.position).widget);
        if (b && TakesPress(*b)) {
          // Held before Press, so that the link already exists while the press handlers run.
          Hold(b);
          b->Press();
          if (!b->pressed()) Forget(b);  // its press handler switched it off
        }
        break;
      }
      case eng::PointerEvent::Type::Move:
        // Something else on top at that point, such as a blocker, counts as the pointer having
        // left the button.
        if (held_) held_->SetPointerOver(TopAt(scene, ev.position).widget == held_);
        break;
      case eng::PointerEvent::Type::Up:
        if (held_) {
          Button* b = held_;
          // A button disabled or put under a closed gate during the press is still released, but
          // without a click.
          b->Release(TopAt(scene, ev.position).widget == b && TakesPress(*b));
        }
        break;
    }
  }
  // Checked after the loop, so a down and up within one frame have already been handled as a
  // normal tap.
  if (held_ && !eng::Input::GetPointer()) held_->Release(false);
}

}  // namespace kit
