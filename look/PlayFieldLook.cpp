#include "look/PlayFieldLook.h"

#include <algorithm>
#include <cmath>

#include "engine/Time.h"
#include "kit/PictureBook.h"
#include "kit/RollObjectPie.h"
#include "look/FieldFeel.h"
#include "look/FieldLooks.h"
#include "stage/Animator.h"
#include "stage/CollectionMgr.h"
#include "stage/CollectionObj.h"
#include "stage/Enemy.h"
#include "stage/MineObject.h"
#include "stage/OutdoorWorld.h"
#include "stage/Player.h"
#include "stage/PlayField.h"
#include "stage/PlayFieldObjects.h"
#include "stage/PlayerCol.h"
#include "stage/PlayerColGroup.h"
#include "stage/RollObject.h"
#include "stage/StageItem.h"
#include "stage/StageItemMgr.h"
#include "stage/StageMgr.h"
#include "stage/World.h"

namespace ringsip {

using eng::Color;
using eng::Vec2;

namespace {

float Now() { return static_cast<float>(eng::Time::time); }

// The world rectangle the world camera sees (with a margin for the shake), as min and max corners.
void ViewRect(const eng::Scene& scene, Vec2& lo, Vec2& hi) {
  const eng::Camera* cam = eng::Camera::Find(scene, eng::DrawSpace::World);
  Vec2 a, b;
  if (cam) {
    a = cam->ScreenToWorld({-48, -48});
    b = cam->ScreenToWorld({cam->screenW + 48, cam->screenH + 48});
  } else {  // no camera: the back end puts the origin at the screen's centre, 1 px per unit, y up
    a = {-408, 688};
    b = {408, -688};
  }
  lo = {std::min(a.x, b.x), std::min(a.y, b.y)};
  hi = {std::max(a.x, b.x), std::max(a.y, b.y)};
}

bool Shown(const eng::Component* c) { return c && c->gameObject().activeInHierarchy(); }

template <class L>
L* LookOn(eng::GameObject& o) {
  if (L* l = o.GetComponent<L>()) return l;
  return o.AddComponent<L>();
}

}  // namespace

bool ShapeOf(const RollObjectPie& pie, PieShape& s) {
  if (!pie.HasMesh()) return false;
  const eng::Affine2 world = pie.transform().WorldMatrix();
  const Vec2 scale = world.Scale();
  const float k = 0.5f * (scale.x + scale.y);
  s.centre = world.Translation();
  s.inner = std::max(0.0f, pie.innerRadius) * k;
  s.outer = pie.outerRadius * k;
  s.start = pie.startAngle + world.RotationDeg();
  s.span = std::clamp(pie.angleSpan, 0.0f, 360.0f);
  return s.span > 0 && s.outer > s.inner;
}

// ---------------------------------------------------------------- backdrop

BackdropLook::BackdropLook() { layer = looklayer::kBackdrop; }

void BackdropLook::Emit(eng::DrawList& out) const {
  Vec2 lo, hi;
  ViewRect(scene(), lo, hi);
  const int n = std::max(1, bands);
  const float h = (hi.y - lo.y) / n;
  const float overlap = h * 0.12f;
  for (int i = 0; i < n; ++i) {
    // Band 0 is the top of the view; the bands overlap so their soft edges never leave a seam.
    const float t = (i + 0.5f) / n;
    const float yTop = hi.y - h * i;
    const Vec2 c{(lo.x + hi.x) * 0.5f, yTop - h * 0.5f};
    out.RoundRect(space, layer, c, {hi.x - lo.x, h + 2 * overlap}, 0, eng::Lerp(top, bottom, t));
  }
  for (int i = 0; i < glowSteps; ++i) {
    const float r = glowRadius * (1.0f - static_cast<float>(i) / (glowSteps + 1));
    out.Circle(space, layer, glowCenter, r, glow, Color::Clear(), 0, eng::BlendMode::Additive);
  }
}

// ---------------------------------------------------------------- rings and arcs

RingLook::RingLook() { layer = looklayer::kRingShadow; }

void RingLook::Emit(eng::DrawList& out) const {
  if (!pie || !Shown(pie)) return;
  PieShape s;
  if (!ShapeOf(*pie, s)) return;
  // Two shadows: a tight dark one and a wide faint one, so the edge is soft.
  const Color wide{shadow.r, shadow.g, shadow.b, shadow.a * 0.4f};
  out.Sector(space, layer, s.centre + Vec2{0, -shadowOffset * 1.8f}, s.inner - 0.12f, s.outer + 0.12f, s.start,
             s.span, wide);
  out.Sector(space, layer, s.centre + Vec2{0, -shadowOffset}, s.inner, s.outer, s.start, s.span, shadow);
  // The rings still to come are veiled, the more the further out; the current one has a soft
  // halo of its own colour.
  const float beyond = ring ? (ring->Radius() - playfield::kReachRadius) / playfield::kRingSpacing : 0.0f;
  const bool current = stage && line >= 0 && stage->NowRollLine == line;
  const float k = current ? 0.0f : std::clamp(beyond, 0.0f, 1.0f);
  if (halo > 0 && k < 0.99f) {
    const Color c = pie->FillColor();
    const float a = halo * (1 - k);
    out.Sector(space, layer, s.centre, s.inner - 0.22f, s.outer + 0.22f, s.start, s.span, {c.r, c.g, c.b, a});
    out.Sector(space, layer, s.centre, s.inner - 0.11f, s.outer + 0.11f, s.start, s.span, {c.r, c.g, c.b, a});
  }
  if (k <= 0.01f) return;
  const Color v{veil.r, veil.g, veil.b, veil.a * k};
  out.Sector(space, looklayer::kRing, s.centre, s.inner, s.outer, s.start, s.span, v);
}

ArcLook::ArcLook() { layer = looklayer::kRing; }

void ArcLook::Emit(eng::DrawList& out) const {
  if (!pie || !Shown(pie)) return;
  PieShape s;
  if (!ShapeOf(*pie, s)) return;
  // Under the arc (over the ring it runs on): a red halo and a shadow.
  const float pad = 0.14f;
  const float padDeg = pad / std::max(0.5f, s.outer) * eng::kRad2Deg;
  out.Sector(space, layer, s.centre, s.inner - pad, s.outer + pad, s.start - padDeg, s.span + 2 * padDeg, glow);
  out.Sector(space, layer, s.centre + Vec2{0, -shadowOffset}, s.inner, s.outer, s.start, s.span, shadow);
  // Over it: a faint core line along its middle.
  const float mid = 0.5f * (s.inner + s.outer), half = 0.05f * (s.outer - s.inner);
  const float inset = std::min(s.span * 0.25f, 0.25f / std::max(0.5f, mid) * eng::kRad2Deg);
  out.Sector(space, looklayer::kArc, s.centre, mid - half, mid + half, s.start + inset, s.span - 2 * inset, core);
  // A failing contact: the arc lights up, with a glow round it, and fades back.
  const float f = flashLeft();
  if (f > 0) {
    const float a = f * f;
    const float grow = 0.35f * a;
    out.Sector(space, looklayer::kArc, s.centre, s.inner - grow, s.outer + grow, s.start - padDeg, s.span + 2 * padDeg,
               {flashColor.r, flashColor.g, flashColor.b, 0.85f * a});
    const Vec2 at = s.centre + Vec2{std::cos((s.start + s.span * 0.5f) * eng::kDeg2Rad),
                                    std::sin((s.start + s.span * 0.5f) * eng::kDeg2Rad)} * mid;
    for (int i = 0; i < 6; ++i)
      out.Circle(space, looklayer::kEffect, at, (0.6f + 0.35f * static_cast<float>(i)) * (1.4f - 0.4f * a),
                 {glow.r, glow.g * 0.6f, glow.b * 0.7f, 0.09f * a}, Color::Clear(), 0, eng::BlendMode::Additive);
  }
}

void ArcLook::LateUpdate() {
  if (flash_ < 0) return;
  flash_ += eng::Time::deltaTime;
  if (flash_ >= flashSeconds) flash_ = -1;
}

// ---------------------------------------------------------------- straw

StrawLook::StrawLook() { layer = looklayer::kStraw; }

void StrawLook::Emit(eng::DrawList& out) const {
  if (!straw || !straw->Spoid || !Shown(straw->Spoid)) return;
  const float length = straw->Spoid->Length();
  if (length <= 0.01f) return;
  if (to <= from) return;
  const eng::Affine2 m = straw->Spoid->transform().WorldMatrix();
  const Vec2 pts[2] = {m.Apply({0, from}), m.Apply({0, to})};
  // As wide as the straw touches: the power-up widens it with its colliders.
  out.Polyline(space, layer, pts, 2, width * m.WidthAcross({0, 1}), edge);
}

// ---------------------------------------------------------------- avatar

namespace {
constexpr float kSquashSeconds = 0.2f;
constexpr float kCelebrateSeconds = 1.1f;
}  // namespace

AvatarLook::AvatarLook() { layer = looklayer::kAvatar; }

void AvatarLook::Update() {
  const bool on = avatar && avatar->Ani && avatar->Ani->enabled();
  const float dt = eng::Time::deltaTime;
  if (on) phase_ += dt;
  // Ease in and out over about a tenth of a second, so a release does not snap.
  const float target = on ? 1.0f : 0.0f;
  const float step = std::min(1.0f, dt * 10.0f);
  weight_ += (target - weight_) * step;
  if (!on && weight_ < 0.01f) {
    weight_ = 0;
    phase_ = 0;
  }
  if (squashT_ >= 0 && (squashT_ += dt) >= kSquashSeconds) squashT_ = -1;
  if (celebrateT_ >= 0 && (celebrateT_ += dt) >= kCelebrateSeconds) celebrateT_ = -1;
}

float AvatarLook::squash() const {
  if (squashT_ < 0) return 0;
  // Squashed at once, then a damped spring back through a small stretch.
  const float u = squashT_ / kSquashSeconds;
  return 0.16f * std::exp(-3.0f * u) * std::cos(u * 5.5f);
}

void AvatarLook::Celebrate(Color finished, Color next) {
  celebrateT_ = 0;
  celebrateFrom_ = finished;
  celebrateTo_ = next;
}

float AvatarLook::celebrateWeight() const {
  if (celebrateT_ < 0) return 0;
  // Full for the first 0.6 s, then back to the avatar's own colour.
  const float t = celebrateT_;
  return t < 0.6f ? 1.0f : std::max(0.0f, 1.0f - (t - 0.6f) / (kCelebrateSeconds - 0.6f));
}

float AvatarLook::Rim() const {
  const eng::Vec2 scale = transform().lossyScale();
  return 0.5f * size * std::fabs(scale.y);
}

void AvatarLook::Emit(eng::DrawList& out) const {
  if (!avatar || picture < 0) return;
  Color fill = avatar->TargetMat ? avatar->TargetMat->color : restColor;
  if (const float cw = celebrateWeight(); cw > 0) {
    const float u = std::min(1.0f, celebrateT_ / 0.45f);
    const Color c = eng::Lerp(celebrateFrom_, celebrateTo_, u * u * (3 - 2 * u));
    fill = eng::Lerp(fill, c, cw);
  }
  // A playing animation: a quick squash and stretch with a little sway; a press's squash on top.
  const float w = weight_;
  const float press = squash();
  const float squash = 0.07f * w * std::sin(phase_ * 14.0f) + press;
  const float sway = 7.0f * w * std::sin(phase_ * 9.0f);
  // Squashed from the bottom up, so the base stays where it stands.
  const eng::Affine2 local =
      eng::Affine2::TRS({0, 0.08f * size * w * std::fabs(std::sin(phase_ * 7.0f)) - 0.5f * size * press}, sway,
                        {size * (1 + squash), -size * (1 - squash)});
  kit::DrawPicture(out, picture, space, layer, transform().WorldMatrix() * local, fill);
}

// ---------------------------------------------------------------- pictures

PictureLook::PictureLook() { layer = looklayer::kPickup; }

void PictureLook::Emit(eng::DrawList& out) const {
  if (picture < 0 || tint.a <= 0) return;
  const eng::Affine2 world = transform().WorldMatrix();
  const Vec2 scale = world.Scale();
  const float k = 0.5f * (scale.x + scale.y);
  if (k <= 0) return;
  const float t = Now();
  Vec2 at = world.Translation();
  if (bob != 0) at.y += bob * k * std::sin(t * bobSpeed + phase);
  float s = size * k;
  if (pulse != 0) s *= 1 + pulse * std::sin(t * bobSpeed * 1.3f + phase);
  // A coin flip narrows the picture, never to nothing.
  const float sx = spinSpeed != 0 ? s * (0.25f + 0.75f * std::fabs(std::cos(t * spinSpeed + phase))) : s;
  kit::DrawPicture(out, picture, space, layer, kit::WorldPicturePlace(at, {sx, s}, 0), tint);
}

GlowLook::GlowLook() { layer = looklayer::kReward; }

void GlowLook::Emit(eng::DrawList& out) const {
  if (source && !source->enabled()) return;
  const eng::Affine2 world = transform().WorldMatrix();
  const Vec2 scale = world.Scale();
  const float k = 0.5f * (scale.x + scale.y);
  const float breathe = 1 + pulse * std::sin(Now() * 2.6f);
  const Vec2 at = world.Apply(offset);
  for (int i = 0; i < steps; ++i) {
    const float r = radius * k * breathe * (1.0f - 0.8f * static_cast<float>(i) / steps);
    out.Circle(space, layer, at, r, color, Color::Clear(), 0, eng::BlendMode::Additive);
  }
}

void MarkerLook::Emit(eng::DrawList& out) const {
  if (previous && previous->activeInHierarchy()) {
    const Vec2 a = previous->transform.WorldMatrix().Translation();
    const Vec2 b = transform().WorldMatrix().Translation();
    const Vec2 d = b - a;
    const float len = d.Length();
    const int dots = static_cast<int>(len / 0.9f);
    for (int i = 1; i < dots; ++i)
      out.Circle(space, layer, a + d * (static_cast<float>(i) / dots), 0.09f, trail);
  }
  PictureLook::Emit(out);
}

// ---------------------------------------------------------------- dressing

void DressPlayField(eng::Scene& scene, PlayField& f) {
  // The camera and the backdrop.
  if (!eng::Camera::Find(scene, eng::DrawSpace::World)) {
    auto* cam = scene.CreateObject("FieldCamera")->AddComponent<eng::Camera>();
    cam->space = eng::DrawSpace::World;
    cam->pixelsPerUnit = playfield::kPixelsPerUnit;
    // The world origin (the avatar) lands on the field's centre on the screen.
    cam->center = {(cam->screenW * 0.5f - playfield::kFieldCenterPx.x) / playfield::kPixelsPerUnit,
                   (playfield::kFieldCenterPx.y - cam->screenH * 0.5f) / playfield::kPixelsPerUnit};
  }
  bool hasBackdrop = false;
  for (const auto& o : scene.objects())
    if (!o->destroyed() && o->GetComponent<BackdropLook>()) hasBackdrop = true;
  if (!hasBackdrop) scene.CreateObject("Backdrop")->AddComponent<BackdropLook>();

  // Rings and their arcs.
  for (size_t i = 0; i < f.rings.size(); ++i) {
    RollObject* r = f.rings[i];
    if (!r) continue;
    auto* l = LookOn<RingLook>(r->gameObject());
    l->ring = r;
    l->stage = f.stageMgr;
    l->line = static_cast<int>(i);
    l->pie = r->PieObject ? r->PieObject : r->gameObject().GetComponent<RollObjectPie>();
    // A ring is drawn in where the straw touches it: its arc starts at the straw (straight up)
    // and the gap opens from there.
    if (l->pie) l->pie->SetStartAngle(90);
  }
  for (auto& line : f.arcs)
    for (Enemy* e : line) {
      if (!e) continue;
      auto* l = LookOn<ArcLook>(e->gameObject());
      l->pie = e->myChart ? e->myChart : e->gameObject().GetComponent<RollObjectPie>();
    }

  // The straw.
  if (f.player) {
    PlayerColGroup* straw = f.player->ColGroup;
    if (!straw) straw = f.player->gameObject().GetComponentInChildren<PlayerColGroup>(true);
    if (straw && straw->Spoid) LookOn<StrawLook>(straw->Spoid->gameObject())->straw = straw;
  }

  // Every gameplay object that wears a stand-in: avatars, pickups, the reward box and rewards,
  // markers, grounds and decorations.
  DressStandIns(scene);

  // The field's answers to presses, contacts and finished rings, after everything it watches.
  bool hasFeel = false;
  for (const auto& o : scene.objects())
    if (!o->destroyed() && o->GetComponent<FieldFeel>()) hasFeel = true;
  if (!hasFeel) scene.CreateObject("FieldFeel")->AddComponent<FieldFeel>()->Watch(f);
}

}  // namespace ringsip
