#include "kit/KeyFocus.h"

#include <algorithm>
#include <cmath>

#include "engine/Input.h"
#include "engine/Time.h"
#include "kit/UIInput.h"

namespace kit {
namespace {

constexpr size_t kHistory = 16;
constexpr size_t kRoom = 256;

// A button's box on the interface: centre and half extents, from its transforms (as hit-tests see it).
struct Box {
  eng::Vec2 c;
  eng::Vec2 h;
};

Box BoxOf(const Button& b) {
  const eng::Affine2 m = b.transform().WorldMatrix();
  const eng::Vec2 s = m.Scale();
  return {m.Translation(), {0.5f * b.size.x * std::fabs(s.x), 0.5f * b.size.y * std::fabs(s.y)}};
}

// Rows from the top, each from the left: two buttons share a row when their centres lie within half
// the lower one's height of each other (measured from the row's first button).
void ReadingOrder(std::vector<Button*>& v) {
  std::stable_sort(v.begin(), v.end(), [](const Button* a, const Button* b) { return BoxOf(*a).c.y < BoxOf(*b).c.y; });
  size_t row = 0;
  while (row < v.size()) {
    const Box first = BoxOf(*v[row]);
    size_t end = row + 1;
    while (end < v.size()) {
      const Box next = BoxOf(*v[end]);
      if (next.c.y - first.c.y > std::min(first.h.y, next.h.y)) break;
      ++end;
    }
    std::stable_sort(v.begin() + static_cast<long>(row), v.begin() + static_cast<long>(end),
                     [](const Button* a, const Button* b) { return BoxOf(*a).c.x < BoxOf(*b).c.x; });
    row = end;
  }
}

}  // namespace

KeyFocus::KeyFocus() {
  screens_.reserve(32);
  openOrder_.reserve(32);
  history_.reserve(kHistory);
  candidates_.reserve(kRoom);
  order_.reserve(kRoom);
}

KeyFocus::~KeyFocus() {
  if (hooked_) hooked_->RemoveHook(this);
}

void KeyFocus::AddScreen(std::vector<std::string> names, eng::GameObject* scope) {
  Screen s;
  s.names = std::move(names);
  s.scope = scope;
  screens_.push_back(std::move(s));
  resolved_ = false;
}

void KeyFocus::OnEnable() {
  hooked_ = &scene();
  hooked_->AddHook(eng::Scene::HookPhase::Input, this);
}

void KeyFocus::OnDisable() {
  ReleaseKey(false);
  if (hooked_) hooked_->RemoveHook(this);
  hooked_ = nullptr;
}

void KeyFocus::Start() { ResolveScreens(); }

void KeyFocus::ResolveScreens() {
  std::vector<Button*> all;
  scene().FindObjectsOfType<Button>(all, true);
  for (Screen& s : screens_) {
    s.buttons.clear();
    for (const std::string& name : s.names)
      for (Button* b : all)
        if (b->name == name) s.buttons.push_back(b);
  }
  resolved_ = true;
}

bool KeyFocus::CanPress(const Button* b) const { return b && b != playArea && UIInput::Reachable(scene(), *b); }

Button* KeyFocus::FirstOf(const Screen& s) const {
  for (Button* b : s.buttons)
    if (CanPress(b)) return b;
  return nullptr;
}

void KeyFocus::TrackScreens() {
  anyLive_ = closing_ = false;
  for (size_t i = 0; i < screens_.size(); ++i) {
    Screen& s = screens_[i];
    bool open = false, live = false;
    for (const Button* b : s.buttons)
      if (b->gameObject().activeInHierarchy()) {
        open = true;
        if (!UnderClosedGate(*b)) {
          live = true;
          break;
        }
      }
    s.live = live;
    anyLive_ = anyLive_ || live;
    closing_ = closing_ || (open && !live);
    if (open == s.open) continue;
    s.open = open;
    const int index = static_cast<int>(i);
    if (open) {
      openOrder_.push_back(index);
      pending_ = index;
      if (focus_) {
        if (history_.size() == kHistory) history_.erase(history_.begin());
        history_.push_back(focus_);
      }
    } else {
      openOrder_.erase(std::remove(openOrder_.begin(), openOrder_.end(), index), openOrder_.end());
      if (pending_ == index) pending_ = -1;
    }
  }
}

void KeyFocus::Candidates() {
  UIInput::ReachableButtons(scene(), candidates_);
  candidates_.erase(std::remove(candidates_.begin(), candidates_.end(), playArea), candidates_.end());
  // The newest screen up may keep the keys to its own buttons.
  const eng::GameObject* scope = nullptr;
  for (size_t i = openOrder_.size(); i-- > 0;) {
    const Screen& s = screens_[static_cast<size_t>(openOrder_[i])];
    if (!s.live) continue;
    scope = s.scope;
    break;
  }
  if (!scope) return;
  const auto outside = [scope](const Button* b) {
    for (const eng::GameObject* o = &b->gameObject(); o; o = o->parent())
      if (o == scope) return false;
    return true;
  };
  candidates_.erase(std::remove_if(candidates_.begin(), candidates_.end(), outside), candidates_.end());
}

Button* KeyFocus::Fallback() {
  // The last highlight before this one that can still be pressed (a pop-up closed over it).
  for (size_t i = history_.size(); i-- > 0;)
    if (CanPress(history_[i])) {
      Button* b = history_[i];
      history_.resize(i);
      return b;
    }
  for (size_t i = openOrder_.size(); i-- > 0;)
    if (Button* b = FirstOf(screens_[static_cast<size_t>(openOrder_[i])])) return b;
  // While a screen shrinks away, what comes out from under it is not known yet: wait for it.
  if (closing_) return nullptr;
  // Among the buttons drawn on top, the first in reading order.
  Candidates();
  if (candidates_.empty()) return nullptr;
  auto above = [](const Button* a, const Button* b) {
    return a->space != b->space ? a->space > b->space : a->layer > b->layer;
  };
  const Button* top = *std::min_element(candidates_.begin(), candidates_.end(),
                                        [&](const Button* a, const Button* b) { return above(a, b); });
  order_.clear();
  for (Button* b : candidates_)
    if (b->space == top->space && b->layer == top->layer) order_.push_back(b);
  ReadingOrder(order_);
  return order_.front();
}

void KeyFocus::Refresh() {
  if (!resolved_) ResolveScreens();
  TrackScreens();
  const bool areaOn = playArea && playArea->isActiveAndEnabled() && playArea->visible;
  playing_ = areaOn && !anyLive_;
  spaceToPlay_ = playing_ || (areaOn && UIInput::Reachable(scene(), *playArea));
  if (playing_) {
    focus_ = nullptr;
    history_.clear();
    return;
  }
  // No screen up, or only one shrinking away: nothing to highlight until the next one comes.
  if (!anyLive_) {
    focus_ = nullptr;
    return;
  }
  if (pending_ >= 0)
    if (Button* b = FirstOf(screens_[static_cast<size_t>(pending_)])) focus_ = b;
  if (focus_ && !CanPress(focus_)) focus_ = nullptr;
  if (!focus_) focus_ = Fallback();
}

bool KeyFocus::MoveFocus(Move move) {
  Refresh();
  if (playing_) return false;
  Candidates();
  if (candidates_.empty()) return false;
  pending_ = -1;  // the player steers now
  if (!focus_ || std::find(candidates_.begin(), candidates_.end(), focus_) == candidates_.end()) {
    order_ = candidates_;
    ReadingOrder(order_);
    focus_ = move == Move::Previous ? order_.back() : order_.front();
    return true;
  }
  if (move == Move::Next || move == Move::Previous) {
    order_ = candidates_;
    ReadingOrder(order_);
    const auto at = std::find(order_.begin(), order_.end(), focus_) - order_.begin();
    const long n = static_cast<long>(order_.size());
    const long to = (at + (move == Move::Next ? 1 : n - 1)) % n;
    Button* b = order_[static_cast<size_t>(to)];
    const bool moved = b != focus_;
    focus_ = b;
    return moved;
  }
  // Spatial: the direction as a unit vector on the interface (y down).
  const eng::Vec2 d = move == Move::Up     ? eng::Vec2{0, -1}
                      : move == Move::Down ? eng::Vec2{0, 1}
                      : move == Move::Left ? eng::Vec2{-1, 0}
                                           : eng::Vec2{1, 0};
  const eng::Vec2 across{d.y != 0 ? 1.0f : 0.0f, d.x != 0 ? 1.0f : 0.0f};
  const Box from = BoxOf(*focus_);
  const auto along = [&](eng::Vec2 v) { return v.x * d.x + v.y * d.y; };
  const auto side = [&](eng::Vec2 v) { return v.x * across.x + v.y * across.y; };
  const float fromFar = along(from.c) + std::fabs(d.x) * from.h.x + std::fabs(d.y) * from.h.y;
  Button* best = nullptr;
  bool bestInBeam = false;
  float bestMajor = 0, bestMinor = 0;
  for (Button* b : candidates_) {
    if (b == focus_) continue;
    const Box to = BoxOf(*b);
    // It must lie on that side: its centre beyond this one's, and its far edge beyond this one's.
    if (along(to.c) - along(from.c) <= 1.0f) continue;
    const float toHalfAlong = std::fabs(d.x) * to.h.x + std::fabs(d.y) * to.h.y;
    if (along(to.c) + toHalfAlong <= fromFar) continue;
    const float fromHalfAcross = across.x * from.h.x + across.y * from.h.y;
    const float toHalfAcross = across.x * to.h.x + across.y * to.h.y;
    const float minor = std::fabs(side(to.c) - side(from.c));
    const bool inBeam = minor < fromHalfAcross + toHalfAcross;
    // One that does not lie across from this one must lie more that way than off to the side.
    if (!inBeam && along(to.c) - along(from.c) < minor) continue;
    const float major = std::max(0.0f, along(to.c) - toHalfAlong - fromFar);
    bool better;
    if (!best) {
      better = true;
    } else if (inBeam != bestInBeam) {
      better = inBeam;
    } else if (inBeam) {
      better = major < bestMajor || (major == bestMajor && minor < bestMinor);
    } else {
      better = 13 * major * major + minor * minor < 13 * bestMajor * bestMajor + bestMinor * bestMinor;
    }
    if (better) {
      best = b;
      bestInBeam = inBeam;
      bestMajor = major;
      bestMinor = minor;
    }
  }
  if (!best) return false;
  focus_ = best;
  return true;
}

bool KeyFocus::SetFocus(Button* b) {
  Refresh();
  if (playing_ || !CanPress(b)) return false;
  pending_ = -1;
  focus_ = b;
  return true;
}

void KeyFocus::PressKey(eng::KeyCode key) {
  if (!focus_ || pressed_) return;
  pending_ = -1;
  pressed_ = focus_;
  pressKey_ = key;
  focus_->Press();
  if (!focus_ || !focus_->pressed()) pressed_ = nullptr;  // its press handler switched it off
}

void KeyFocus::ReleaseKey(bool click) {
  if (!pressed_) return;
  Button* b = pressed_;
  pressed_ = nullptr;
  b->Release(click && CanPress(b));
}

void KeyFocus::LateUpdate() { Refresh(); }

bool KeyFocus::TakesKey(eng::KeyCode key) const {
  if (playing_) return false;
  return key != eng::KeyCode::Space || !spaceToPlay_;
}

void KeyFocus::Step(eng::Scene&) {
  using eng::Input;
  using eng::KeyCode;
  // The key that pressed a button lets go of it, whatever the screen is now.
  if (pressed_ && Input::GetKeyUp(pressKey_)) ReleaseKey(true);
  for (int i = 0; i < Input::PointerEventCount(); ++i)
    if (Input::GetPointerEvent(i).type == eng::PointerEvent::Type::Down) hidden_ = true;
  Refresh();
  if (playing_) return;
  struct Binding {
    KeyCode key;
    Move move;
  };
  static constexpr Binding kMoves[] = {
      {KeyCode::Up, Move::Up},     {KeyCode::Down, Move::Down}, {KeyCode::Left, Move::Left},
      {KeyCode::Right, Move::Right}, {KeyCode::Tab, Move::Next},
  };
  for (const Binding& m : kMoves) {
    if (!Input::GetKeyDown(m.key) || pressed_) continue;
    if (hidden_) {
      hidden_ = false;
      continue;
    }
    Move move = m.move;
    if (move == Move::Next && Input::GetKey(KeyCode::Shift)) move = Move::Previous;
    Button* was = focus_;
    if (MoveFocus(move) && focus_ != was) Glide(was);
  }
  for (KeyCode k : {KeyCode::Space, KeyCode::Enter}) {
    if (!Input::GetKeyDown(k) || !TakesKey(k)) continue;
    if (hidden_) {
      hidden_ = false;
      continue;
    }
    PressKey(k);
  }
}

KeyFocus::RingShape KeyFocus::ShapeOf(const Button& b) const {
  const Placement p = b.Resolve();
  const eng::Vec2 sc = p.matrix.Scale();
  const eng::Vec2 size{b.size.x * std::fabs(sc.x), b.size.y * std::fabs(sc.y)};
  RingShape r;
  r.centre = p.matrix.Translation();
  r.scale = std::min(std::fabs(sc.x), std::fabs(sc.y));
  if (b.shape == Button::Shape::Circle) {
    const float d = std::min(size.x, size.y) + 2 * gap;
    r.inner = {d, d};
    r.radius = 0.5f * d;
    r.circle = true;
  } else {
    r.inner = size + eng::Vec2{2 * gap, 2 * gap};
    r.radius = b.cornerRadius * r.scale + gap;
    r.rotation = p.matrix.RotationDeg();
  }
  return r;
}

void KeyFocus::Glide(const Button* from) {
  if (!from || !from->isActiveAndEnabled() || glideSeconds <= 0) return;
  glideFrom_ = ShapeOf(*from);
  glideStart_ = eng::Time::unscaledTime;
  gliding_ = true;
}

void KeyFocus::Emit(eng::DrawList& out) const {
  if (!shown() || !focus_->isActiveAndEnabled()) return;
  RingShape r = ShapeOf(*focus_);
  if (r.scale <= 0.01f) return;
  // Just moved by a key: from the last button to this one, easing out.
  const double t = gliding_ ? (eng::Time::unscaledTime - glideStart_) / glideSeconds : 1.0;
  if (t < 1) {
    const float u = static_cast<float>(t), e = 1 - (1 - u) * (1 - u);
    const auto mix = [e](float a, float b) { return a + (b - a) * e; };
    r.centre = {mix(glideFrom_.centre.x, r.centre.x), mix(glideFrom_.centre.y, r.centre.y)};
    r.inner = {mix(glideFrom_.inner.x, r.inner.x), mix(glideFrom_.inner.y, r.inner.y)};
    r.radius = mix(glideFrom_.radius, r.radius);
    r.rotation = mix(glideFrom_.rotation, r.rotation);
    r.circle = false;  // a rounded box on the way, whatever the two ends are
  }
  const float a = alpha;
  const eng::Color ring = Faded(ringColor, a), edge = Faded(edgeColor, a), glow = Faded(glowColor, a);
  // Outlines lie inside their shape's edge: each band is a shape as big as its outer edge.
  const float outerW = ringWidth + 2 * edgeWidth;
  const float bands[3] = {outerW + glowWidth, outerW, outerW - edgeWidth};  // beyond the button's edge + gap
  const float widths[3] = {glowWidth, outerW, ringWidth};
  const eng::Color colors[3] = {glow, edge, ring};
  const eng::Color clear = eng::Color::Clear();
  for (int i = glowWidth > 0 ? 0 : 1; i < 3; ++i) {
    if (r.circle)
      out.Circle(space, layer, r.centre, r.radius + bands[i], clear, colors[i], widths[i]);
    else
      out.RoundRect(space, layer, r.centre, r.inner + eng::Vec2{2 * bands[i], 2 * bands[i]}, r.radius + bands[i],
                    clear, colors[i], widths[i], r.rotation);
  }
}

}  // namespace kit
