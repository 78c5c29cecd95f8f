#include "engine/Physics.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace eng {

namespace {

// Touching within this distance (world units) counts as overlapping.
constexpr float kTouch = 1e-4f;
constexpr float kMaxSliceDeg = 6.0f;
constexpr int kMaxSlices = 60;  // 360 / 6

struct Aabb {
  Vec2 lo, hi;
  bool Overlaps(const Aabb& o) const {
    return lo.x <= o.hi.x + kTouch && o.lo.x <= hi.x + kTouch && lo.y <= o.hi.y + kTouch && o.lo.y <= hi.y + kTouch;
  }
};

struct Poly {
  std::array<Vec2, 4> v;
  int n = 4;
  Aabb Bounds() const {
    Aabb b{v[0], v[0]};
    for (int i = 1; i < n; ++i) {
      b.lo.x = std::min(b.lo.x, v[i].x);
      b.lo.y = std::min(b.lo.y, v[i].y);
      b.hi.x = std::max(b.hi.x, v[i].x);
      b.hi.y = std::max(b.hi.y, v[i].y);
    }
    return b;
  }
};

// A collider's shape in world space.
struct WorldShape {
  Collider::Shape kind = Collider::Shape::Circle;
  bool empty = true;
  Vec2 c;            // circle or sector centre
  float r = 0;       // circle radius
  Poly box;          // box corners, in order round the box
  float ri = 0, ro = 0, start = 0, span = 0;  // sector radii and angles (start in [0, 360))
  Aabb bounds;
};

float NormDeg(float a) {
  a = std::fmod(a, 360.0f);
  if (a < 0) a += 360.0f;
  return a;
}

Vec2 Dir(float deg) { return {Cos(deg * kDeg2Rad), Sin(deg * kDeg2Rad)}; }

float AngleOf(Vec2 v) { return Atan2(v.y, v.x) * kRad2Deg; }

WorldShape MakeShape(const Collider& col) {
  WorldShape s;
  s.kind = col.shape();
  const Affine2 m = col.transform().WorldMatrix();
  switch (col.shape()) {
    case Collider::Shape::Box: {
      const auto& b = static_cast<const BoxCollider&>(col);
      const Vec2 h = b.size * 0.5f;
      const Vec2 u = m.ApplyVector({h.x, 0}), v = m.ApplyVector({0, h.y});
      const Vec2 o = m.Apply(b.center);
      s.box.v = {o - u - v, o + u - v, o + u + v, o - u + v};
      s.box.n = 4;
      s.empty = std::fabs(u.Cross(v)) < 1e-12f;
      s.bounds = s.box.Bounds();
      break;
    }
    case Collider::Shape::Circle: {
      const auto& c = static_cast<const CircleCollider&>(col);
      s.c = m.Apply(c.center);
      s.r = c.radius * m.Scale().x;
      s.empty = !(s.r > 0);
      s.bounds = {{s.c.x - s.r, s.c.y - s.r}, {s.c.x + s.r, s.c.y + s.r}};
      break;
    }
    case Collider::Shape::Sector: {
      const auto& sc = static_cast<const SectorCollider&>(col);
      const float scale = m.Scale().x;
      s.c = m.Apply({0, 0});
      s.ri = std::max(0.0f, sc.innerRadius) * scale;
      s.ro = sc.outerRadius * scale;
      float start = sc.startAngle, span = sc.angleSpan;
      if (span < 0) {
        start += span;
        span = -span;
      }
      span = std::min(span, 360.0f);
      // Angles follow the world transform (a mirrored transform turns the sector round).
      float ws = AngleOf(m.ApplyVector(Dir(start)));
      if (m.a * m.d - m.b * m.c < 0) ws = AngleOf(m.ApplyVector(Dir(start + span)));
      s.start = NormDeg(ws);
      s.span = span;
      s.empty = !(span > 0) || !(s.ro > s.ri);
      const float reach = s.ro / Cos(0.5f * kMaxSliceDeg * kDeg2Rad);
      s.bounds = {{s.c.x - reach, s.c.y - reach}, {s.c.x + reach, s.c.y + reach}};
      break;
    }
  }
  return s;
}

// The sector as convex slices of at most 6 degrees. Each slice's outer edge is the tangent at its
// middle and its inner edge the chord, so the slices together cover the sector (they stick out by
// at most 0.14 % of the outer radius): a touch is never missed.
int SliceCount(const WorldShape& s) {
  return std::clamp(static_cast<int>(std::ceil(s.span / kMaxSliceDeg - 1e-4f)), 1, kMaxSlices);
}

// Walks the slices in order; the edge directions turn by one rotation each, so a sector costs two
// trigonometric calls however many slices it has.
class SliceWalker {
 public:
  explicit SliceWalker(const WorldShape& s) : s_(s), n_(SliceCount(s)) {
    const float step = s.span / static_cast<float>(n_);
    outer_ = s.ro / Cos(0.5f * step * kDeg2Rad);
    rc_ = Cos(step * kDeg2Rad);
    rs_ = Sin(step * kDeg2Rad);
    d0_ = Dir(s.start);
  }
  int count() const { return n_; }
  // The next slice into `out`.
  void Next(Poly& out) {
    const Vec2 d1{d0_.x * rc_ - d0_.y * rs_, d0_.x * rs_ + d0_.y * rc_};
    out.v = {s_.c + d0_ * s_.ri, s_.c + d0_ * outer_, s_.c + d1 * outer_, s_.c + d1 * s_.ri};
    out.n = 4;
    d0_ = d1;
  }

 private:
  const WorldShape& s_;
  int n_;
  float outer_, rc_, rs_;
  Vec2 d0_;
};

// Separating axis test of two convex polygons; edges without length give no axis.
bool PolyPoly(const Poly& a, const Poly& b) {
  const Poly* ps[2] = {&a, &b};
  for (const Poly* p : ps) {
    for (int i = 0; i < p->n; ++i) {
      const Vec2 e = p->v[static_cast<size_t>((i + 1) % p->n)] - p->v[static_cast<size_t>(i)];
      const float len = e.Length();
      if (len < 1e-9f) continue;
      const Vec2 axis{-e.y / len, e.x / len};
      float amin = a.v[0].Dot(axis), amax = amin, bmin = b.v[0].Dot(axis), bmax = bmin;
      for (int k = 1; k < a.n; ++k) {
        const float d = a.v[static_cast<size_t>(k)].Dot(axis);
        amin = std::min(amin, d);
        amax = std::max(amax, d);
      }
      for (int k = 1; k < b.n; ++k) {
        const float d = b.v[static_cast<size_t>(k)].Dot(axis);
        bmin = std::min(bmin, d);
        bmax = std::max(bmax, d);
      }
      if (amax < bmin - kTouch || bmax < amin - kTouch) return false;
    }
  }
  return true;
}

float SegmentDistance(Vec2 p, Vec2 a, Vec2 b) {
  const Vec2 ab = b - a;
  const float len2 = ab.Dot(ab);
  const float t = len2 > 0 ? std::clamp((p - a).Dot(ab) / len2, 0.0f, 1.0f) : 0.0f;
  return (p - (a + ab * t)).Length();
}

bool PointInPoly(Vec2 p, const Poly& poly) {
  bool pos = false, neg = false;
  for (int i = 0; i < poly.n; ++i) {
    const Vec2 a = poly.v[static_cast<size_t>(i)], b = poly.v[static_cast<size_t>((i + 1) % poly.n)];
    const float cr = (b - a).Cross(p - a);
    if (cr > 0) pos = true;
    if (cr < 0) neg = true;
  }
  return !(pos && neg);
}

// Distance from p to the polygon (0 inside).
float PolyDistance(Vec2 p, const Poly& poly) {
  if (PointInPoly(p, poly)) return 0;
  float best = SegmentDistance(p, poly.v[0], poly.v[1]);
  for (int i = 1; i < poly.n; ++i)
    best = std::min(best, SegmentDistance(p, poly.v[static_cast<size_t>(i)], poly.v[static_cast<size_t>((i + 1) % poly.n)]));
  return best;
}

bool PolyCircle(const Poly& poly, Vec2 c, float r) { return PolyDistance(c, poly) <= r + kTouch; }

// Exact distance from p to the annular sector (0 inside).
float SectorDistance(Vec2 p, const WorldShape& s) {
  const Vec2 d = p - s.c;
  const float dist = d.Length();
  const float rel = NormDeg(AngleOf(d) - s.start);
  if (s.span >= 360.0f || rel <= s.span) {
    if (dist < s.ri) return s.ri - dist;
    if (dist > s.ro) return dist - s.ro;
    return 0;
  }
  // Outside the angle: the nearest point lies on one of the two straight edges.
  const Vec2 a = Dir(s.start), b = Dir(s.start + s.span);
  return std::min(SegmentDistance(p, s.c + a * s.ri, s.c + a * s.ro), SegmentDistance(p, s.c + b * s.ri, s.c + b * s.ro));
}

bool PolySector(const Poly& poly, const WorldShape& s) {
  // Radial reject: the polygon lies wholly in the hole or wholly outside.
  float far = 0;
  for (int i = 0; i < poly.n; ++i) far = std::max(far, (poly.v[static_cast<size_t>(i)] - s.c).Length());
  if (far < s.ri - kTouch) return false;
  if (PolyDistance(s.c, poly) > s.ro + kTouch) return false;
  SliceWalker walk(s);
  const Aabb pb = poly.Bounds();
  Poly sl;
  for (int i = 0; i < walk.count(); ++i) {
    walk.Next(sl);
    if (sl.Bounds().Overlaps(pb) && PolyPoly(sl, poly)) return true;
  }
  return false;
}

bool AnglesOverlap(float s1, float span1, float s2, float span2) {
  if (span1 >= 360.0f || span2 >= 360.0f) return true;
  return NormDeg(s2 - s1) <= span1 + 1e-3f || NormDeg(s1 - s2) <= span2 + 1e-3f;
}

bool SectorSector(const WorldShape& a, const WorldShape& b) {
  const float centres = (a.c - b.c).Length();
  if (centres > a.ro + b.ro + kTouch) return false;
  if (centres + b.ro < a.ri - kTouch || centres + a.ro < b.ri - kTouch) return false;  // inside the other's hole
  if (centres < 1e-5f) {
    // Same centre (arcs on rings): exact by radius and angle.
    if (a.ro < b.ri - kTouch || b.ro < a.ri - kTouch) return false;
    return AnglesOverlap(a.start, a.span, b.start, b.span);
  }
  std::array<Poly, kMaxSlices> sb;
  std::array<Aabb, kMaxSlices> bb;
  SliceWalker walkB(b);
  const int nb = walkB.count();
  for (int j = 0; j < nb; ++j) {
    walkB.Next(sb[static_cast<size_t>(j)]);
    bb[static_cast<size_t>(j)] = sb[static_cast<size_t>(j)].Bounds();
  }
  SliceWalker walkA(a);
  Poly sa;
  for (int i = 0; i < walkA.count(); ++i) {
    walkA.Next(sa);
    const Aabb ab = sa.Bounds();
    for (int j = 0; j < nb; ++j)
      if (ab.Overlaps(bb[static_cast<size_t>(j)]) && PolyPoly(sa, sb[static_cast<size_t>(j)])) return true;
  }
  return false;
}

bool Test(const WorldShape& a, const WorldShape& b) {
  using S = Collider::Shape;
  if (a.empty || b.empty) return false;
  if (!a.bounds.Overlaps(b.bounds)) return false;
  // Order the pair so that a.kind <= b.kind (Box < Sector < Circle).
  if (a.kind > b.kind) return Test(b, a);
  switch (a.kind) {
    case S::Box:
      switch (b.kind) {
        case S::Box: return PolyPoly(a.box, b.box);
        case S::Sector: return PolySector(a.box, b);
        case S::Circle: return PolyCircle(a.box, b.c, b.r);
      }
      break;
    case S::Sector: {
      if (b.kind == S::Sector) return SectorSector(a, b);
      // Radial reject first: most pickups lie on other rings than an arc.
      const float d = (b.c - a.c).Length();
      if (d > a.ro + b.r + kTouch || d < a.ri - b.r - kTouch) return false;
      return SectorDistance(b.c, a) <= b.r + kTouch;
    }
    case S::Circle: {
      const float rr = a.r + b.r + kTouch;
      const Vec2 d = a.c - b.c;
      return d.Dot(d) <= rr * rr;
    }
  }
  return false;
}

uint64_t PairKey(int a, int b) {
  const auto lo = static_cast<uint64_t>(std::min(a, b)), hi = static_cast<uint64_t>(std::max(a, b));
  return (lo << 32) | hi;
}

std::vector<ContactSystem*>& Systems() {
  static std::vector<ContactSystem*> v;
  return v;
}

void Notify(Collider& self, Collider& other) {
  const auto& comps = self.gameObject().components();
  for (size_t i = 0; i < comps.size(); ++i)
    if (auto* l = dynamic_cast<TriggerListener*>(comps[i].get())) l->OnTriggerEnter(other);
}

}  // namespace

struct ContactSystem::Cached {
  WorldShape shape;
  bool live = false;
};

// ---------------- Collider ----------------

Collider::~Collider() {
  if (system_) system_->Remove(this);
}

bool Collider::Overlaps(const Collider& other) const { return Test(MakeShape(*this), MakeShape(other)); }

void Collider::OnEnable() {
  if (ContactSystem* s = ContactSystem::For(scene())) s->Add(this);
}

void Collider::OnDisable() {
  if (system_) system_->Remove(this);
}

void Collider::OnDestroy() {
  if (system_) system_->Remove(this);
}

// ---------------- ContactSystem ----------------

ContactSystem::ContactSystem(Scene& scene) : scene_(scene) {
  colliders_.reserve(256);
  shapes_.reserve(256);
  pairs_.reserve(256);
  current_.reserve(256);
  began_.reserve(64);
  Systems().push_back(this);
  scene_.AddHook(Scene::HookPhase::Contacts, this);
  // Colliders switched on before the system existed. Ones not yet awoken register themselves
  // when their OnEnable comes.
  for (const auto& o : scene_.objects()) {
    if (o->destroyed() || !o->activeInHierarchy()) continue;
    for (const auto& comp : o->components())
      if (auto* c = dynamic_cast<Collider*>(comp.get()); c && c->awoken() && c->isActiveAndEnabled()) Add(c);
  }
}

ContactSystem::~ContactSystem() {
  scene_.RemoveHook(this);
  std::erase(Systems(), this);
  for (Collider* c : colliders_)
    if (c) {
      c->system_ = nullptr;
      c->contactId_ = -1;
    }
}

ContactSystem* ContactSystem::For(const Scene& scene) {
  auto& v = Systems();
  for (size_t i = v.size(); i-- > 0;)
    if (&v[i]->scene_ == &scene) return v[i];
  return nullptr;
}

void ContactSystem::Add(Collider* c) {
  if (!c || c->system_ == this) return;
  if (c->system_) c->system_->Remove(c);
  size_t id = 0;
  while (id < colliders_.size() && colliders_[id]) ++id;
  if (id == colliders_.size()) colliders_.push_back(nullptr);
  colliders_[id] = c;
  c->system_ = this;
  c->contactId_ = static_cast<int>(id);
}

void ContactSystem::Remove(Collider* c) {
  if (!c || c->system_ != this) return;
  const int id = c->contactId_;
  colliders_[static_cast<size_t>(id)] = nullptr;
  const auto uid = static_cast<uint64_t>(id);
  std::erase_if(pairs_, [uid](uint64_t k) { return (k >> 32) == uid || (k & 0xFFFFFFFFull) == uid; });
  for (auto& b : began_)
    if (b.first == c || b.second == c) b = {nullptr, nullptr};
  c->system_ = nullptr;
  c->contactId_ = -1;
}

bool ContactSystem::InContact(const Collider& a, const Collider& b) const {
  if (a.system_ != this || b.system_ != this) return false;
  return std::binary_search(pairs_.begin(), pairs_.end(), PairKey(a.contactId_, b.contactId_));
}

void ContactSystem::Step(Scene& /*scene*/) {
  const size_t n = colliders_.size();
  if (shapes_.size() < n) shapes_.resize(n);
  for (size_t i = 0; i < n; ++i) {
    Collider* c = colliders_[i];
    Cached& k = shapes_[i];
    k.live = c && c->isActiveAndEnabled();
    if (k.live) {
      k.shape = MakeShape(*c);
      k.live = !k.shape.empty;
    }
  }

  // All overlaps of this frame; keys come out sorted since i < j grow in order.
  current_.clear();
  for (size_t i = 0; i < n; ++i) {
    if (!shapes_[i].live) continue;
    const Collider* a = colliders_[i];
    for (size_t j = i + 1; j < n; ++j) {
      if (!shapes_[j].live) continue;
      const Collider* b = colliders_[j];
      if (&a->gameObject() == &b->gameObject()) continue;
      if (a->group != 0 && a->group == b->group) continue;
      if (Test(shapes_[i].shape, shapes_[j].shape)) current_.push_back(PairKey(static_cast<int>(i), static_cast<int>(j)));
    }
  }

  // Pairs that began: in this frame's list and not in the last one.
  began_.clear();
  size_t p = 0;
  for (uint64_t key : current_) {
    while (p < pairs_.size() && pairs_[p] < key) ++p;
    if (p < pairs_.size() && pairs_[p] == key) continue;
    began_.push_back({colliders_[static_cast<size_t>(key >> 32)], colliders_[static_cast<size_t>(key & 0xFFFFFFFFull)]});
  }
  pairs_.swap(current_);

  // Reports run last, so a listener that switches things off only affects what follows it.
  for (size_t i = 0; i < began_.size(); ++i) {
    if (!began_[i].first || !began_[i].first->isActiveAndEnabled() || !began_[i].second->isActiveAndEnabled()) continue;
    Notify(*began_[i].first, *began_[i].second);
    if (!began_[i].first || !began_[i].first->isActiveAndEnabled() || !began_[i].second->isActiveAndEnabled()) continue;
    Notify(*began_[i].second, *began_[i].first);
  }
  began_.clear();
}

}  // namespace eng
