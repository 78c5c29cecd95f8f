#pragma once
// The play field's finished look: renderers added to the objects BuildPlayField made, in place of
// their stand-in discs (look/FieldLooks.h says which look each object gets). Everything draws in world space (the play plane, y up) on these layers,
// back to front:
//   backdrop -100 (gradient and glow) | ground -30 | scenery -20 (markers, decorations)
//   ring shadows -2 | rings 0 (arc shadows over them) | arcs 1 | pickups 2 | straw 3 | avatar 4
//   reward box and rewards 5 | effects 6
// The renderers only read the gameplay objects and emit into the draw list; none allocates.
#include "engine/Draw.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "look/FieldLooks.h"

class CollectionObj;
class MineObject;
class PlayerColGroup;
class RollObject;
class RollObjectPie;
class StageItem;
class StageMgr;

namespace ringsip {

struct PlayField;

namespace looklayer {
inline constexpr int kBackdrop = -100;
inline constexpr int kGround = -30;
inline constexpr int kScenery = -20;
inline constexpr int kRingShadow = -2;
inline constexpr int kRing = 0;
inline constexpr int kArc = 1;
inline constexpr int kPickup = 2;
inline constexpr int kStraw = 3;
inline constexpr int kAvatar = 4;
inline constexpr int kReward = 5;
inline constexpr int kEffect = 6;
}  // namespace looklayer

// The drawn geometry of a ring-sector mesh: centre, radii and angles in world space, as
// RollObjectPie draws it. False when there is nothing to draw.
struct PieShape {
  eng::Vec2 centre;
  float inner, outer, start, span;
};
bool ShapeOf(const RollObjectPie& pie, PieShape& s);

// The background: a vertical gradient over the whole view of the world camera (bands that
// overlap a little so no seam shows) and a faint glow behind the field's centre.
class BackdropLook : public eng::Renderer {
 public:
  BackdropLook();
  eng::Color top = eng::Color::Hex(0x1B1640);
  eng::Color bottom = eng::Color::Hex(0x3A2C6E);
  eng::Color glow = eng::Color::Hex(0x6C63FF, 0.0075f);  // per step of the glow, added up
  eng::Vec2 glowCenter{0, 0};
  float glowRadius = 14.0f;  // world units
  int glowSteps = 24;
  int bands = 48;
  void Emit(eng::DrawList& out) const override;
};

// A ring's soft shadow, and a dimming veil over the rings still to come (fading as a ring glides
// in to the reach). The ring itself is its RollObjectPie, with a lighter rim.
class RingLook : public eng::Renderer {
 public:
  RingLook();
  RollObject* ring = nullptr;
  RollObjectPie* pie = nullptr;
  eng::Color shadow{0.03f, 0.01f, 0.1f, 0.3f};
  float shadowOffset = 0.14f;     // units, straight down
  eng::Color veil = eng::Color::Hex(0x1B1640, 0.32f);  // over a ring one spacing or more outside
  float halo = 0.12f;  // alpha of the current ring's halo in its own colour (two steps)
  // The stage manager: the ring being drawn in is never veiled, not even while it glides in.
  const StageMgr* stage = nullptr;
  int line = -1;  // this ring's ring line
  void Emit(eng::DrawList& out) const override;
};

// An enemy arc's shadow over the ring below it and a faint lighter core line. The arc itself is
// its RollObjectPie: near-black with a thin warning-red edge.
class ArcLook : public eng::Renderer {
 public:
  ArcLook();
  RollObjectPie* pie = nullptr;
  eng::Color shadow{0, 0, 0, 0.35f};
  float shadowOffset = 0.12f;
  eng::Color glow = eng::Color::Hex(0xFF3B5C, 0.16f);  // a soft red halo just round it
  eng::Color core = eng::Color::Hex(0x3A3A4C);
  // The mark of a failing contact: the arc lights up and fades back over `flashSeconds`.
  void Flash() { flash_ = 0; }
  float flashLeft() const { return flash_ < 0 ? 0 : 1 - flash_ / flashSeconds; }
  float flashSeconds = 0.55f;
  eng::Color flashColor = eng::Color::Hex(0xFFD6DE);
  void Emit(eng::DrawList& out) const override;

 protected:
  void LateUpdate() override;

 private:
  float flash_ = -1;  // seconds since the flash began; below 0 when none runs
};

// The straw's dark edge under its white tube, so that the tube reads over every ring colour.
class StrawLook : public eng::Renderer {
 public:
  StrawLook();
  PlayerColGroup* straw = nullptr;
  float width = 0.42f + 0.16f;  // at the straw's own width; it widens with the power-up
  eng::Color edge = eng::Color::Hex(0x140F30, 0.6f);
  // The drawn part of the tube, as fractions of its length along it (FieldFeel starts it at the
  // avatar's rim).
  float from = 0, to = 1;
  void Emit(eng::DrawList& out) const override;
};

// The avatar's picture at its object's transform (so presses that scale or stretch it show); the
// fill region takes the colour of its MineObject's TargetMat. While the avatar's animator is on
// (`ani` avatars, button held) the picture bobs and sways.
class AvatarLook : public eng::Renderer {
 public:
  AvatarLook();
  MineObject* avatar = nullptr;
  int picture = -1;
  float size = 3.4f;  // world units across
  eng::Color restColor = eng::Color::White();  // when the avatar has no material
  float animPhase() const { return phase_; }
  float animWeight() const { return weight_; }
  // The answer to a press: a quick squash that springs back within a fifth of a second.
  void Squash() { squashT_ = 0; }
  // How far the picture is squashed now (0 at rest): wider by this, lower by this.
  float squash() const;
  // A finished ring: the fill glows in the finished ring's colour, turns to the next one's and
  // settles back to the avatar's own colour.
  void Celebrate(eng::Color finished, eng::Color next);
  float celebrateWeight() const;
  // Distance from the centre to the picture's edge along the straw, in world units.
  float Rim() const;
  void Emit(eng::DrawList& out) const override;

 protected:
  void Update() override;

 private:
  float phase_ = 0;   // seconds of animation played
  float weight_ = 0;  // 0 at rest, 1 while animating; eases between
  float squashT_ = -1;     // seconds since the press was answered; below 0 at rest
  float celebrateT_ = -1;  // seconds since a ring was finished; below 0 at rest
  eng::Color celebrateFrom_, celebrateTo_;
};

// A picture standing at its object's world position, upright, scaled by the object's scale. It
// may bob, pulse, or spin like a coin (a flip about its vertical axis).
class PictureLook : public eng::Renderer {
 public:
  PictureLook();
  int picture = -1;
  float size = 1;  // world units across at scale 1
  eng::Color tint = eng::Color::White();
  float bob = 0;        // units of up-and-down
  float bobSpeed = 2.5f;  // radians per second
  float pulse = 0;      // relative size swing
  float spinSpeed = 0;  // radians per second of a coin flip; 0 for none
  float phase = 0;      // radians, so neighbours do not move in step
  void Emit(eng::DrawList& out) const override;
};

// A soft additive glow round its object while `source` is enabled (the reward box's halo, which
// the collection manager switches on and off), or always when there is no source.
class GlowLook : public eng::Renderer {
 public:
  GlowLook();
  const eng::Component* source = nullptr;
  eng::Color color = eng::Color::Hex(0xFFD23F, 0.022f);  // per ring of the glow
  float radius = 2.4f;
  int steps = 16;
  float pulse = 0.08f;
  eng::Vec2 offset{};
  void Emit(eng::DrawList& out) const override;
};

// A stage marker, and a dotted trail back to the previous marker when that one is shown too.
class MarkerLook : public PictureLook {
 public:
  const eng::GameObject* previous = nullptr;
  eng::Color trail = eng::Color(1, 1, 1, 0.16f);
  void Emit(eng::DrawList& out) const override;
};

// Adds the looks to every object of `field` (rings, arcs, straw, avatars, pickups, reward box and
// rewards, markers, grounds, special decoration, decorations) and hides their stand-in discs; adds
// the backdrop, and a world camera framing the field (centre (360, 600) px, 27 px per unit) when
// the scene has none. Call once, after BuildPlayField (before or after the stage session prepares it).
void DressPlayField(eng::Scene& scene, PlayField& field);

}  // namespace ringsip
