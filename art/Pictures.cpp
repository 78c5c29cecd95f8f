/*
 * Paints the game's own pictures as vector shapes and puts them in the picture book under fixed
 * names. Painters draw in a box of about -0.5 to 0.5 round the origin with y down, laying later
 * shapes over earlier ones, so the order of the calls is part of the picture. Entries() pairs a
 * name with a painter and an integer that says which variant to draw; RegisterGamePictures hands
 * those entries to the book, and GamePictureNames lists the names in the same order. The public
 * name functions turn ids into those names and give an empty result for an id out of range.
 * RegisterGamePictures has to run before a picture is looked up by name.
 */
#include "art/Pictures.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "art/InterfacePictures.h"
#include "kit/PictureBook.h"
#include "kit/PicturePen.h"

namespace ringsip {
namespace {

using C = eng::Color;
using V = eng::Vec2;
using Pen = kit::PicturePen;

// A marker colour, not one to be seen as it is: in FillRegion tint mode the shapes painted with it
// take the picture's tint, while the others keep their own colours.
constexpr C kFill = Pen::kFill;
constexpr C H(unsigned rgb, float a = 1) { return C::Hex(rgb, a); }
constexpr C White(float a = 1) { return {1, 1, 1, a}; }
constexpr C Black(float a = 1) { return {0, 0, 0, a}; }
// Scales the three colour channels and keeps the alpha, so k below 1 darkens without making the
// colour more transparent. PaintCollect uses 0.62 for a dark rim in the shape's own hue.
C Shade(C c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }

// The house colours.
constexpr C kInk = H(0x2A1F4A);        // dark strokes, eyes
constexpr C kGold = H(0xFFD23F);
constexpr C kGoldDark = H(0xE0A100);
constexpr C kGoldDeep = H(0xA86A00);
constexpr C kGoldLight = H(0xFFEB99);
constexpr C kGemBlue = H(0x3DDCFF);
constexpr C kCream = H(0xFFF4E0);
constexpr C kSteel = H(0x4A5068);
constexpr C kSteelDark = H(0x2F3446);
constexpr C kChrome = H(0xB8C0D0);
constexpr C kWood = H(0x8B5A2B);
constexpr C kWoodDark = H(0x5A3517);
constexpr C kRed = H(0xFF3B5C);
constexpr C kPurple = H(0x6C63FF);
constexpr C kOutline = White(0.92f);  // the sticker edge round the avatars

// The unit vector at an angle in degrees. With y down, 0 points right, 90 points down and -90
// points up, so growing angles turn clockwise on screen. That is why stars that should stand
// upright start at -90.
V Dir(float deg) { return {std::cos(deg * eng::kDeg2Rad), std::sin(deg * eng::kDeg2Rad)}; }

// Appends `segs` + 1 points of an arc to `pts` at `n`; returns the new count.
template <size_t N>
int AddArc(std::array<V, N>& pts, int n, V c, float r, float startDeg, float spanDeg, int segs) {
  // Both ends are included, hence segs + 1 points. The loop also stops when the array is full,
  // which cuts the arc short without a sign, so size the array for the points already in it plus
  // segs + 1. The angle is worked out in float from left to right, so i / segs never becomes an
  // integer division; segs must not be 0.
  for (int i = 0; i <= segs && n < static_cast<int>(N); ++i) pts[static_cast<size_t>(n++)] = c + Dir(startDeg + spanDeg * i / segs) * r;
  return n;
}
// The same as AddArc for an ellipse with radii rx and ry. The angle is that of the circle before
// it is stretched, so with unequal radii a point at 45 degrees does not lie on the 45 degree line
// from the centre.
template <size_t N>
int AddArcXY(std::array<V, N>& pts, int n, V c, float rx, float ry, float startDeg, float spanDeg, int segs) {
  for (int i = 0; i <= segs && n < static_cast<int>(N); ++i) {
    const V d = Dir(startDeg + spanDeg * i / segs);
    pts[static_cast<size_t>(n++)] = c + V{d.x * rx, d.y * ry};
  }
  return n;
}

// A little four-point twinkle.
void Twinkle(Pen& p, V c, float r, C col) {
  // Eight points clockwise from the top, tips and notches in turn. The notches sit at 0.22 r on
  // both axes, about 0.31 r from the centre, which gives the thin waist.
  p.Poly({c + V{0, -r}, c + V{r * 0.22f, -r * 0.22f}, c + V{r, 0}, c + V{r * 0.22f, r * 0.22f}, c + V{0, r},
          c + V{-r * 0.22f, r * 0.22f}, c + V{-r, 0}, c + V{-r * 0.22f, -r * 0.22f}},
         col);
}

// A closed teardrop: tip `tip`, round part centred on `c` with radius `r`. Convex.
template <size_t N>
int Teardrop(std::array<V, N>& pts, V tip, V c, float r, int segs) {
  // The straight sides must touch the circle as tangents, or the outline would show a kink. Seen
  // from the centre, a tangent point lies acos(r / dist) away from the direction of the tip. For
  // the droplet avatar dist is 0.58 and r is 0.33, so half is about 55 degrees and the arc runs
  // about 249 degrees, from the right tangent point round the bottom to the left one.
  const V d = tip - c;
  const float dist = d.Length();
  const float toTip = std::atan2(d.y, d.x) * eng::kRad2Deg;
  // The cap at 1 keeps acos in its domain when the tip lies inside the circle; half is then 0 and
  // the arc becomes a full turn.
  const float half = std::acos(std::min(1.0f, r / dist)) * eng::kRad2Deg;  // tangent points
  int n = 0;
  // The tip comes first and the arc follows, segs + 2 points in all. The callers' arrays leave
  // room for that: 34 points in 40 for the droplet, 26 in 32 for the collectible, 16 in 24 for the
  // milk bottle.
  pts[static_cast<size_t>(n++)] = tip;
  return AddArc(pts, n, c, r, toTip + half, 360.0f - 2 * half, segs);
}

// A soft shadow under a picture standing on the ground.
void GroundShadow(Pen& p, V c, float rx, float ry) { p.Ellipse(c, rx, ry, Black(0.22f)); }

// ---------------------------------------------------------------- avatars
// Each uses kFill exactly once: its one fill region.

void AvatarDroplet(Pen& p) {
  std::array<V, 40> drop{};
  const int n = Teardrop(drop, {0, -0.47f}, {0, 0.11f}, 0.33f, 32);
  std::array<V, 40> edge = drop;
  // The rim is the same outline scaled by 1.09 about a point inside the body and drawn underneath,
  // so only its border shows. Its width grows with the distance from that point: about 0.048 at
  // the tip and 0.034 at the bottom.
  for (int i = 0; i < n; ++i) edge[static_cast<size_t>(i)] = V{0, 0.06f} + (drop[static_cast<size_t>(i)] - V{0, 0.06f}) * 1.09f;
  p.Poly(edge.data(), n, kOutline);
  p.Poly(drop.data(), n, kFill);
  // Shade and shine are translucent black and white laid over the fill, so they suit whatever tint
  // the fill takes.
  p.Ellipse({0.04f, 0.3f}, 0.22f, 0.08f, Black(0.12f));
  p.Ellipse({-0.15f, -0.02f}, 0.05f, 0.11f, White(0.55f), 25);
  p.Circle({-0.18f, 0.14f}, 0.025f, White(0.55f));
  // A small face.
  p.Circle({-0.1f, 0.12f}, 0.045f, kInk);
  p.Circle({0.1f, 0.12f}, 0.045f, kInk);
  p.Circle({-0.085f, 0.105f}, 0.015f, White());
  p.Circle({0.115f, 0.105f}, 0.015f, White());
  p.Arc({0, 0.19f}, 0.06f, 20, 140, 0.028f, kInk);
  p.Circle({-0.19f, 0.21f}, 0.04f, H(0xFF6F91, 0.45f));
  p.Circle({0.19f, 0.21f}, 0.04f, H(0xFF6F91, 0.45f));
}

// The barrel is painted before the body, which hides its lower end: the barrel reaches down to
// 0.15 and the body's rim starts at 0.04. The wheels come last so that they stand in front of the
// body.
void AvatarCannon(Pen& p) {
  GroundShadow(p, {0, 0.43f}, 0.42f, 0.06f);
  // Barrel, pointing up where the straw leaves: a thick steel tube with a muzzle ring.
  p.Rect({0, -0.12f}, {0.34f, 0.54f}, 0.05f, kSteel, kOutline, 0.028f);
  p.Rect({-0.07f, -0.12f}, {0.05f, 0.46f}, 0.025f, White(0.25f));
  p.Rect({0, -0.06f}, {0.4f, 0.06f}, 0.02f, kSteelDark);
  p.Rect({0, -0.37f}, {0.44f, 0.14f}, 0.06f, kSteelDark, kOutline, 0.028f);
  p.Ellipse({0, -0.41f}, 0.15f, 0.04f, H(0x0E0C16));
  // The body is the fill: a round-topped block the barrel sits in.
  p.Rect({0, 0.22f}, {0.72f, 0.36f}, 0.16f, kOutline);
  // The outline is a larger rectangle in the rim colour under the fill, 0.03 wider on all sides.
  // Change the two sizes together to keep the rim even.
  p.Rect({0, 0.22f}, {0.66f, 0.3f}, 0.13f, kFill);
  p.Rect({0, 0.31f}, {0.58f, 0.07f}, 0.035f, Black(0.15f));
  p.Ellipse({-0.18f, 0.14f}, 0.08f, 0.035f, White(0.45f), -15);
  for (float x : {-0.2f, 0.2f}) p.Circle({x, 0.22f}, 0.025f, White(0.6f));
  // Wheels.
  for (float x : {-0.26f, 0.26f}) {
    p.Circle({x, 0.38f}, 0.11f, H(0x2E2A3A), kOutline, 0.025f);
    p.Circle({x, 0.38f}, 0.04f, kChrome);
  }
}

// The glass is mostly transparent, so the drink is a separate, smaller shape painted over it, and
// only the drink takes the tint. The foam is painted after the drink because it covers the drink's
// flat top edge at -0.13.
void AvatarMug(Pen& p) {
  // Handle, glass, then the drink inside.
  p.Ring({0.25f, 0.06f}, 0.1f, 0.18f, -90, 180, White(0.9f));
  p.Rect({-0.04f, 0.04f}, {0.58f, 0.74f}, 0.09f, White(0.16f), White(0.92f), 0.045f);
  p.Rect({-0.04f, 0.12f}, {0.46f, 0.5f}, 0.05f, kFill);
  p.Rect({0.13f, 0.12f}, {0.06f, 0.44f}, 0.03f, Black(0.12f));
  // Foam.
  p.Rect({-0.04f, -0.14f}, {0.5f, 0.1f}, 0.05f, White());
  for (float x : {-0.22f, -0.09f, 0.04f, 0.16f}) p.Circle({x, -0.2f}, 0.08f, White());
  // Bubbles and shine.
  p.Circle({-0.16f, 0.22f}, 0.03f, White(0.55f));
  p.Circle({-0.06f, 0.32f}, 0.02f, White(0.55f));
  p.Circle({0.02f, 0.16f}, 0.025f, White(0.55f));
  p.Rect({-0.25f, 0.08f}, {0.05f, 0.5f}, 0.025f, White(0.45f));
}

// Spout and handle are painted first so that the body covers the places where they join it. The
// handle's ring spans -80 to 80 degrees, open to the left, with both ends tucked under the body's
// rim.
void AvatarTeapot(Pen& p) {
  GroundShadow(p, {0, 0.43f}, 0.36f, 0.05f);
  // Spout and handle behind the body.
  p.Poly({{-0.24f, 0.05f}, {-0.42f, -0.16f}, {-0.47f, -0.14f}, {-0.36f, 0.1f}, {-0.24f, 0.22f}}, kOutline);
  p.Poly({{-0.25f, 0.07f}, {-0.41f, -0.12f}, {-0.44f, -0.11f}, {-0.34f, 0.1f}, {-0.25f, 0.19f}}, kCream);
  p.Ring({0.3f, 0.08f}, 0.09f, 0.17f, -80, 160, kCream, kOutline);
  // The body is the fill.
  p.Ellipse({0, 0.12f}, 0.345f, 0.295f, kOutline);
  p.Ellipse({0, 0.12f}, 0.32f, 0.27f, kFill);
  p.Ellipse({0.05f, 0.26f}, 0.22f, 0.09f, Black(0.12f));
  for (float x : {-0.16f, 0.0f, 0.16f}) p.Circle({x, 0.12f}, 0.035f, White(0.6f));
  p.Ellipse({-0.17f, -0.01f}, 0.07f, 0.04f, White(0.45f), -30);
  // Lid, knob and foot.
  p.Ellipse({0, -0.15f}, 0.2f, 0.07f, kCream);
  p.Rect({0, -0.17f}, {0.22f, 0.06f}, 0.03f, kCream);
  p.Circle({0, -0.25f}, 0.055f, kCream, kOutline, 0.02f);
  p.Rect({0, 0.38f}, {0.34f, 0.07f}, 0.03f, kCream, kOutline, 0.02f);
}

// Only the tea's surface is the fill, so a tint changes the drink and leaves the china white.
void AvatarCup(Pen& p) {
  // Saucer.
  p.Ellipse({0, 0.33f}, 0.46f, 0.12f, kOutline);
  p.Ellipse({0, 0.33f}, 0.43f, 0.1f, H(0xE6E0F5));
  p.Ellipse({0, 0.33f}, 0.25f, 0.05f, H(0xCFC6E8));
  // Handle and bowl.
  p.Ring({0.32f, 0.02f}, 0.06f, 0.12f, -100, 200, White(), kOutline);
  std::array<V, 32> bowl{};
  // From 0 to 180 degrees with y down is the lower half of the ellipse, which gives a bowl with a
  // flat top at -0.1. The rim ellipse painted later is centred on that line and hides the straight
  // edge.
  int n = AddArcXY(bowl, 0, {0, -0.1f}, 0.34f, 0.4f, 0, 180, 24);
  p.Poly(bowl.data(), n, White());
  std::array<V, 32> band{};
  int m = AddArcXY(band, 0, {0, 0.0f}, 0.31f, 0.2f, 10, 160, 16);
  p.Line(band.data(), m, 0.035f, H(0xFF7AA8));
  p.Ellipse({0.1f, 0.18f}, 0.14f, 0.06f, Black(0.08f));
  // Rim and the tea inside.
  p.Ellipse({0, -0.1f}, 0.355f, 0.1f, White(), 0);
  p.Ellipse({0, -0.095f}, 0.29f, 0.07f, kFill);
  // Steam.
  p.Line({{-0.1f, -0.24f}, {-0.14f, -0.31f}, {-0.09f, -0.38f}, {-0.13f, -0.46f}}, 0.03f, White(0.55f));
  p.Line({{0.08f, -0.24f}, {0.04f, -0.31f}, {0.09f, -0.38f}, {0.05f, -0.46f}}, 0.03f, White(0.55f));
}

// Built like the mug: a faint glass, a smaller fill inside it, then the label and the shine on
// top. The neck and the lid come last and close the top of the glass.
void AvatarJar(Pen& p) {
  GroundShadow(p, {0, 0.44f}, 0.34f, 0.05f);
  p.Rect({0, 0.09f}, {0.62f, 0.68f}, 0.13f, White(0.16f), White(0.92f), 0.04f);
  p.Rect({0, 0.16f}, {0.52f, 0.48f}, 0.09f, kFill);
  p.Rect({0.16f, 0.17f}, {0.06f, 0.42f}, 0.03f, Black(0.12f));
  p.Rect({0, 0.18f}, {0.32f, 0.16f}, 0.03f, kCream);
  p.Line({{-0.09f, 0.16f}, {0.09f, 0.16f}}, 0.025f, H(0xC9A24A));
  p.Line({{-0.06f, 0.21f}, {0.06f, 0.21f}}, 0.02f, H(0xC9A24A, 0.7f));
  p.Rect({-0.2f, 0.08f}, {0.05f, 0.46f}, 0.025f, White(0.5f));
  // Neck and lid.
  p.Rect({0, -0.24f}, {0.46f, 0.07f}, 0.03f, White(0.35f));
  p.Rect({0, -0.32f}, {0.54f, 0.15f}, 0.04f, kGoldDark, kOutline, 0.03f);
  for (float x : {-0.15f, -0.05f, 0.05f, 0.15f}) p.Line({{x, -0.37f}, {x, -0.27f}}, 0.02f, kGoldDeep);
  p.Rect({0, -0.36f}, {0.46f, 0.03f}, 0.015f, White(0.35f));
}

void AvatarGem(Pen& p) {
  const V rim[5] = {{-0.22f, -0.32f}, {0.22f, -0.32f}, {0.44f, -0.08f}, {0, 0.45f}, {-0.44f, -0.08f}};
  V edge[5];
  // Scaled about the origin, which lies inside the gem, so the rim shows on all five sides.
  for (int i = 0; i < 5; ++i) edge[i] = V{0, 0} + (rim[i] - V{0, 0.0f}) * 1.09f;
  p.Poly(edge, 5, kOutline);
  p.Poly(rim, 5, kFill);
  // Facets: light crown, dark right pavilion.
  p.Poly({{-0.22f, -0.32f}, {0.22f, -0.32f}, {0.44f, -0.08f}, {-0.44f, -0.08f}}, White(0.28f));
  // This lies over the light crown, so the two translucent whites add up and the middle of the
  // crown is its brightest part.
  p.Poly({{-0.1f, -0.32f}, {0.1f, -0.32f}, {0.16f, -0.08f}, {-0.16f, -0.08f}}, White(0.3f));
  p.Poly({{0.16f, -0.08f}, {0.44f, -0.08f}, {0, 0.45f}}, Black(0.16f));
  p.Poly({{-0.16f, -0.08f}, {0.16f, -0.08f}, {0, 0.45f}}, White(0.1f));
  p.Line({{-0.44f, -0.08f}, {0.44f, -0.08f}}, 0.018f, White(0.6f));
  p.Line({{-0.16f, -0.08f}, {0, 0.45f}, {0.16f, -0.08f}}, 0.014f, White(0.45f));
  Twinkle(p, {-0.2f, -0.2f}, 0.09f, White(0.95f));
}

// The layers run from the outside in: the glow, the rim, the tinted disc, its streaks, and last
// the dark centre.
void AvatarBlackHole(Pen& p) {
  p.Glow({0, 0}, 0.5f, H(0x8A5CFF, 0.28f));
  p.Circle({0, 0}, 0.45f, kOutline);
  p.Ring({0, 0}, 0.2f, 0.43f, 0, 360, kFill);
  // Swirling streaks on the disc.
  for (int i = 0; i < 3; ++i) {
    // Three pairs of streaks, 120 degrees apart. In the first pair the light one covers 20 to 90
    // degrees and the dark one, on a smaller radius, 80 to 130, so their ends overlap and the disc
    // seems to turn.
    p.Arc({0, 0}, 0.36f, 20.0f + 120.0f * i, 70, 0.03f, White(0.45f));
    p.Arc({0, 0}, 0.28f, 80.0f + 120.0f * i, 50, 0.025f, Black(0.22f));
  }
  p.Ring({0, 0}, 0.2f, 0.27f, 0, 360, Black(0.25f));
  // With radius 0.22 this reaches past the disc's inner edge at 0.2, so no gap opens between them.
  p.Circle({0, 0}, 0.22f, H(0x07040F), White(0.75f), 0.018f);
  p.Circle({0.05f, -0.05f}, 0.06f, H(0x2A1850, 0.8f));
}

void AvatarAntiqueCannon(Pen& p) {
  GroundShadow(p, {0, 0.44f}, 0.44f, 0.06f);
  // Wooden carriage.
  p.Poly({{-0.3f, 0.1f}, {0.3f, 0.1f}, {0.38f, 0.38f}, {-0.38f, 0.38f}}, kOutline);
  p.Poly({{-0.27f, 0.13f}, {0.27f, 0.13f}, {0.34f, 0.35f}, {-0.34f, 0.35f}}, kWood);
  p.Line({{-0.3f, 0.24f}, {0.3f, 0.24f}}, 0.02f, kWoodDark);
  // The bronze barrel is the fill: narrow at the muzzle, swelling to a round breech.
  std::array<V, 24> barrel{};
  int n = 0;
  // Clockwise from the muzzle's left corner: two muzzle corners, then the half circle of the
  // breech from its right side round the bottom to its left. The sides are the straight lines
  // between them. That makes 17 points in an array of 24.
  barrel[static_cast<size_t>(n++)] = {-0.115f, -0.38f};
  barrel[static_cast<size_t>(n++)] = {0.115f, -0.38f};
  n = AddArc(barrel, n, {0, 0.1f}, 0.19f, 0, 180, 14);
  std::array<V, 24> edge{};
  for (int i = 0; i < n; ++i) {
    const V d = barrel[static_cast<size_t>(i)] - V{0, -0.05f};
    // The barrel is tall and narrow, so one factor for both axes would give a thin rim at the
    // sides and a thick one at the ends. With 1.2 across and 1.07 along, the rim is about 0.023 at
    // the muzzle's sides and about 0.024 below the breech.
    edge[static_cast<size_t>(i)] = V{0, -0.05f} + V{d.x * 1.2f, d.y * 1.07f};
  }
  p.Poly(edge.data(), n, kOutline);
  p.Poly(barrel.data(), n, kFill);
  p.Poly({{-0.07f, -0.36f}, {-0.03f, -0.36f}, {-0.06f, 0.12f}, {-0.12f, 0.1f}}, White(0.3f));
  p.Rect({0, -0.4f}, {0.34f, 0.1f}, 0.04f, H(0x6B4A1E), kOutline, 0.022f);
  p.Ellipse({0, -0.425f}, 0.11f, 0.03f, H(0x1A0E04));
  // The bands follow the barrel's taper. It is about 0.29 wide at -0.18 and 0.355 at 0.02, so the
  // upper band is 0.28 wide and the lower one 0.36.
  for (float y : {-0.18f, 0.02f}) p.Rect({0, y}, {y < 0 ? 0.28f : 0.36f, 0.05f}, 0.02f, H(0x5A3A14, 0.8f));
  p.Circle({0, 0.33f}, 0.06f, H(0x6B4A1E), kOutline, 0.018f);
  // Spoked wheels.
  for (float x : {-0.28f, 0.28f}) {
    p.Circle({x, 0.33f}, 0.15f, kWood, kOutline, 0.025f);
    for (int k = 0; k < 4; ++k) {
      // Four lines through the hub, 45 degrees apart, make eight spokes. They reach 0.12 from the
      // hub, which keeps them inside the wheel's radius of 0.15.
      const V d = Dir(45.0f * k) * 0.12f;
      p.Line({V{x, 0.33f} - d, V{x, 0.33f} + d}, 0.02f, kWoodDark);
    }
    p.Circle({x, 0.33f}, 0.035f, kGoldDark);
  }
}

void AvatarSpellBook(Pen& p) {
  GroundShadow(p, {0.02f, 0.45f}, 0.38f, 0.05f);
  // Pages show on the right and at the bottom.
  p.Rect({0.04f, 0.05f}, {0.66f, 0.8f}, 0.05f, kCream, kOutline, 0.03f);
  for (float y : {0.3f, 0.34f, 0.38f}) p.Line({{-0.22f, y}, {0.33f, y}}, 0.01f, H(0xC9B48A));
  // The cover is the fill.
  p.Rect({-0.02f, -0.01f}, {0.66f, 0.78f}, 0.07f, kOutline);
  // The cover sits up and to the left of the pages, so a strip of them stays visible at the right
  // and at the bottom.
  p.Rect({-0.02f, -0.01f}, {0.62f, 0.74f}, 0.06f, kFill);
  p.Rect({-0.28f, -0.01f}, {0.1f, 0.74f}, 0.04f, Black(0.25f));
  // Gold emblem and corners.
  p.Circle({0.03f, -0.03f}, 0.19f, kGold);
  // Darkens the gold disc except for its outer 0.03, which is left as a gold ring round the star.
  p.Circle({0.03f, -0.03f}, 0.16f, Black(0.25f));
  p.Star({0.03f, -0.03f}, 0.14f, 0.06f, 5, -90, kGold);
  // The right-angled corners of these two triangles lie exactly on the corners of the tinted
  // cover, at x 0.29 and y -0.38 and 0.36, so they have to move with it if its size or place
  // changes.
  p.Poly({{0.29f, -0.38f}, {0.29f, -0.26f}, {0.17f, -0.38f}}, kGold);
  p.Poly({{0.29f, 0.36f}, {0.29f, 0.24f}, {0.17f, 0.36f}}, kGold);
  p.Rect({-0.08f, -0.28f}, {0.3f, 0.03f}, 0.015f, White(0.35f));
}

// The beam and its glow come first so that the head covers their lower ends and the light seems to
// leave the lens.
void AvatarFlashlight(Pen& p) {
  // Light from the lens.
  p.Poly({{-0.16f, -0.3f}, {0.16f, -0.3f}, {0.36f, -0.5f}, {-0.36f, -0.5f}}, H(0xFFF6B0, 0.35f));
  p.Glow({0, -0.32f}, 0.2f, H(0xFFF6B0, 0.35f));
  // Head.
  p.Poly({{-0.23f, -0.33f}, {0.23f, -0.33f}, {0.16f, -0.1f}, {-0.16f, -0.1f}}, kOutline);
  p.Poly({{-0.2f, -0.31f}, {0.2f, -0.31f}, {0.14f, -0.12f}, {-0.14f, -0.12f}}, kChrome);
  p.Rect({0, -0.32f}, {0.44f, 0.06f}, 0.03f, H(0xFFF6B0), kOutline, 0.015f);
  p.Poly({{-0.15f, -0.29f}, {-0.08f, -0.29f}, {-0.06f, -0.14f}, {-0.1f, -0.14f}}, White(0.5f));
  // The body is the fill.
  p.Rect({0, 0.17f}, {0.3f, 0.62f}, 0.08f, kOutline);
  p.Rect({0, 0.17f}, {0.26f, 0.58f}, 0.06f, kFill);
  p.Rect({0.07f, 0.18f}, {0.05f, 0.5f}, 0.025f, Black(0.18f));
  p.Rect({-0.07f, 0.18f}, {0.04f, 0.5f}, 0.02f, White(0.3f));
  for (float y : {0.24f, 0.3f, 0.36f}) p.Line({{-0.1f, y}, {0.1f, y}}, 0.018f, Black(0.25f));
  p.Rect({0, 0.02f}, {0.09f, 0.11f}, 0.03f, kInk);
  p.Rect({0, 0.45f}, {0.3f, 0.07f}, 0.03f, kSteelDark, kOutline, 0.015f);
}

// The stand is painted before the ball, whose lower edge then hides the stand's top and makes the
// ball seem to rest in it.
void AvatarCrystalBall(Pen& p) {
  GroundShadow(p, {0, 0.45f}, 0.36f, 0.05f);
  // Stand.
  p.Poly({{-0.22f, 0.24f}, {0.22f, 0.24f}, {0.32f, 0.44f}, {-0.32f, 0.44f}}, kOutline);
  p.Poly({{-0.2f, 0.26f}, {0.2f, 0.26f}, {0.29f, 0.42f}, {-0.29f, 0.42f}}, H(0xC9A24A));
  p.Rect({0, 0.4f}, {0.6f, 0.05f}, 0.02f, H(0x8A6A26));
  p.Line({{-0.17f, 0.32f}, {0.17f, 0.32f}}, 0.02f, White(0.4f));
  // The ball is the fill.
  p.Circle({0, -0.06f}, 0.4f, kOutline);
  p.Circle({0, -0.06f}, 0.37f, kFill);
  p.Circle({0.06f, 0.0f}, 0.26f, White(0.12f));
  p.Ellipse({0.08f, 0.06f}, 0.2f, 0.08f, White(0.15f), -20);
  p.Ellipse({-0.16f, -0.22f}, 0.1f, 0.06f, White(0.55f), -40);
  p.Circle({-0.24f, -0.08f}, 0.025f, White(0.55f));
  Twinkle(p, {0.12f, -0.14f}, 0.08f, White(0.9f));
  Twinkle(p, {-0.05f, 0.1f}, 0.05f, White(0.7f));
}

void PaintAvatar(Pen& p, int id) {
  // Must be set before the shapes are drawn: it limits the tint to the kFill region, so that ink,
  // metal and rims keep their colours. An id without a case paints nothing.
  p.SetTintMode(Pen::TintMode::FillRegion);
  switch (id) {
    case 0: AvatarDroplet(p); break;
    case 1: AvatarCannon(p); break;
    case 2: AvatarMug(p); break;
    case 3: AvatarTeapot(p); break;
    case 4: AvatarCup(p); break;
    case 5: AvatarJar(p); break;
    case 6: AvatarGem(p); break;
    case 7: AvatarBlackHole(p); break;
    case 8: AvatarAntiqueCannon(p); break;
    case 9: AvatarSpellBook(p); break;
    case 10: AvatarFlashlight(p); break;
    case 11: AvatarCrystalBall(p); break;
    default: break;
  }
}

// ---------------------------------------------------------------- collectibles
// Eight shapes x eight colours x four details; each id takes its own combination (a one-to-one
// scramble of the id), so no two collectibles share shape, colour and detail.

constexpr int kShapes = 8, kColours = 8, kDetails = 4;
constexpr C kCollectColours[kColours] = {H(0xFF5A7A), H(0xFF9F1C), H(0xFFD23F), H(0x5BD66B),
                                         H(0x3DDCFF), H(0x6C8BFF), H(0xB36BFF), H(0xFF7AD9)};

// Indices into the variants: shape and colour run from 0 to 7, detail from 0 to 3.
struct CollectLook {
  int shape, colour, detail;
};

// Turns an id into its look in a way that gives the same answer on each run. For id 1: 167 + 89 =
// 256, which the mask makes 0; the xor leaves 0; 0 * 73 + 11 = 11. So combo is 11: shape 3
// (diamond), colour 1, detail 0 (a face). Id 2 gives 22: shape 6 (hexagon), colour 2, detail 0.
// Only the low eight bits count, so ids 256 apart look alike.
CollectLook LookOf(int id) {
  // Three one-to-one steps on 0..255 (multiply by an odd number, xor-shift, multiply again), so
  // neighbouring ids differ in shape, colour and detail alike.
  unsigned x = (static_cast<unsigned>(id) * 167u + 89u) & 255u;
  // The value is below 256 here thanks to the mask before it, so the shift brings in no higher
  // bits and the step can be undone, which keeps two ids from meeting in one value.
  x ^= x >> 3;
  x = (x * 73u + 11u) & 255u;
  const int combo = static_cast<int>(x);
  // Reads combo as a number with mixed digits: shape is the lowest, then colour, then detail. As 8
  // * 8 * 4 = 256, the values 0 to 255 use up the combinations exactly once. A change to one of
  // the three counts breaks this unless the product stays 256.
  return {combo % kShapes, (combo / kShapes) % kColours, combo / (kShapes * kColours)};
}

// Draws shape `s` grown by `grow` (an outline pass when grow > 0) in `col`.
void CollectShape(Pen& p, int s, float grow, C col) {
  // The shapes grow in two ways. Those made of circles, stars or a teardrop take larger radii; the
  // plain polygons go through the helper below, which draws a stroke along their edge.
  const float g = grow;
  auto poly = [&](const V* pts, int n) {
    p.Poly(pts, n, col);
    if (g > 0) {
      std::array<V, 40> ring{};
      for (int i = 0; i < n; ++i) ring[static_cast<size_t>(i)] = pts[i];
      // Repeats the first corner so that the stroke closes. The array holds 40 points, far more
      // than the seven corners of the shield, the largest polygon passed in.
      ring[static_cast<size_t>(n)] = pts[0];
      // The stroke is centred on the edge, so a width of 2 g adds g on the outside; its inner half
      // falls on the polygon in the same colour.
      p.Line(ring.data(), n + 1, 2 * g, col);
    }
  };
  switch (s) {
    case 0:  // star
      // The tips move out by more than g because a sharp point needs a longer step for the border
      // along its sides to look as wide as elsewhere. The heart and the drop push their points out
      // further for the same reason.
      p.Star({0, 0.03f}, 0.44f + g * 1.6f, 0.22f + g, 5, -90, col);
      break;
    case 1: {  // heart
      p.Circle({-0.16f, -0.1f}, 0.2f + g, col);
      p.Circle({0.16f, -0.1f}, 0.2f + g, col);
      // Two circles form the lobes and this polygon fills the space between them and runs down to
      // the point. It grows together with the circles, or the outline pass would break where they
      // meet.
      const V pts[5] = {{0, 0.42f + g * 1.4f}, {-0.34f - g, 0.0f}, {-0.2f, -0.08f}, {0.2f, -0.08f}, {0.34f + g, 0.0f}};
      p.Poly(pts, 5, col);
      break;
    }
    case 2: {  // drop
      std::array<V, 32> pts{};
      const int n = Teardrop(pts, {0, -0.44f - g * 1.5f}, {0, 0.12f}, 0.3f + g, 24);
      p.Poly(pts.data(), n, col);
      break;
    }
    case 3: {  // diamond
      const V pts[4] = {{0, -0.44f}, {0.34f, 0}, {0, 0.44f}, {-0.34f, 0}};
      poly(pts, 4);
      break;
    }
    case 4:  // flower
      // Five petals 72 degrees apart, the first straight up; the disc after them fills the middle.
      for (int i = 0; i < 5; ++i) p.Circle(V{0, 0.02f} + Dir(-90.0f + 72.0f * i) * 0.23f, 0.17f + g, col);
      p.Circle({0, 0.02f}, 0.2f + g, col);
      break;
    case 5: {  // shield
      const V pts[7] = {{0, 0.44f}, {-0.3f, 0.16f}, {-0.34f, -0.3f}, {-0.12f, -0.4f},
                        {0.12f, -0.4f}, {0.34f, -0.3f}, {0.3f, 0.16f}};
      poly(pts, 7);
      break;
    }
    case 6: {  // hexagon
      V pts[6];
      // Corners every 60 degrees from the top, so the hexagon stands on a point.
      for (int i = 0; i < 6; ++i) pts[i] = V{0, 0} + Dir(-90.0f + 60.0f * i) * 0.42f;
      poly(pts, 6);
      break;
    }
    // Shape 7, the only value left, since LookOf takes the shape modulo 8.
    default:  // cloud
      p.Circle({-0.2f, 0.06f}, 0.19f + g, col);
      p.Circle({0.02f, -0.08f}, 0.25f + g, col);
      p.Circle({0.22f, 0.06f}, 0.18f + g, col);
      p.Rect({0, 0.14f}, {0.76f + 2 * g, 0.22f + 2 * g}, 0.11f + g, col);
      break;
  }
}

// Where the face and the sparkle sit on each shape.
V CollectCentre(int s) {
  // The numbers are the cases of CollectShape. The shapes not named here share one centre, so a
  // new or reordered shape has to be matched in both places.
  switch (s) {
    case 0: return {0, 0.06f};
    case 1: return {0, 0.04f};
    case 2: return {0, 0.14f};
    case 7: return {0, 0.06f};
    default: return {0, 0.02f};
  }
}

void PaintCollect(Pen& p, int id) {
  const CollectLook look = LookOf(id);
  const C col = kCollectColours[look.colour];
  const V mid = CollectCentre(look.shape);
  p.Ellipse({0, 0.45f}, 0.3f, 0.05f, Black(0.2f));
  // The grown, darker copy goes down first and the true shape covers it, which leaves a border of
  // about 0.04. In the other order the border would hide the shape.
  CollectShape(p, look.shape, 0.04f, Shade(col, 0.62f));
  CollectShape(p, look.shape, 0, col);
  // The shine and the details below are placed from `mid` and not from the origin, so they sit on
  // the body of the shape, lower on the drop than on the hexagon, for example.
  p.Ellipse(mid + V{-0.13f, -0.16f}, 0.09f, 0.05f, White(0.45f), -35);
  switch (look.detail) {
    case 0:  // a face
      p.Circle(mid + V{-0.08f, 0}, 0.035f, kInk);
      p.Circle(mid + V{0.08f, 0}, 0.035f, kInk);
      p.Arc(mid + V{0, 0.04f}, 0.05f, 20, 140, 0.025f, kInk);
      break;
    case 1:  // a sparkle
      Twinkle(p, mid + V{0.12f, -0.1f}, 0.11f, White(0.95f));
      Twinkle(p, mid + V{-0.06f, 0.1f}, 0.05f, White(0.8f));
      break;
    case 2:  // a band
      p.Line({mid + V{-0.2f, 0.04f}, mid + V{0.2f, 0.04f}}, 0.06f, White(0.75f));
      p.Line({mid + V{-0.16f, 0.14f}, mid + V{0.16f, 0.14f}}, 0.03f, Shade(col, 0.7f));
      break;
    default:  // dots
      p.Circle(mid + V{-0.1f, 0.06f}, 0.04f, White(0.8f));
      p.Circle(mid + V{0.1f, 0.06f}, 0.04f, White(0.8f));
      p.Circle(mid + V{0, -0.08f}, 0.04f, White(0.8f));
      break;
  }
}

// A question mark stroke centred on `c`, `h` tall.
void QuestionMark(Pen& p, V c, float h, float width, C col) {
  std::array<V, 24> q{};
  const float r = h * 0.22f;
  // The hook starts at the left and turns 250 degrees over the top and down the right side, ending
  // at 70 degrees, just below its own centre. The next point draws the short stem to the middle.
  // That is 18 points in an array of 24. All lengths but the stroke width follow `h`.
  int n = AddArc(q, 0, c + V{0, -h * 0.22f}, r, 180, 250, 16);
  q[static_cast<size_t>(n++)] = c + V{0, h * 0.12f};
  p.Line(q.data(), n, width, col);
  p.Circle(c + V{0, h * 0.36f}, width * 0.62f, col);
}

void PaintCollectLocked(Pen& p, int) {
  p.Ellipse({0, 0.45f}, 0.3f, 0.05f, Black(0.18f));
  p.Circle({0, 0}, 0.44f, H(0x5E5A78));
  p.Circle({0, 0}, 0.39f, H(0x8A86A0));
  p.Ellipse({-0.14f, -0.2f}, 0.12f, 0.06f, White(0.25f), -35);
  QuestionMark(p, {0, 0.0f}, 0.5f, 0.09f, White(0.92f));
}

// ---------------------------------------------------------------- letters, items, icons

void GoldDisc(Pen& p) {
  // As large as the disc but 0.03 lower, so only a thin crescent shows beneath it as a shadow.
  p.Circle({0, 0.03f}, 0.47f, Black(0.22f));
  p.Circle({0, 0}, 0.47f, kGoldDark);
  p.Circle({0, -0.01f}, 0.41f, kGold);
  // From 200 to 280 degrees is the upper left, where the light falls; the dark arc after it runs
  // along the bottom from 20 to 160.
  p.Arc({0, 0}, 0.35f, 200, 80, 0.04f, White(0.55f));
  p.Arc({0, 0}, 0.43f, 20, 140, 0.03f, kGoldDeep);
}

// The numbers follow LetterPictureName: 0 to 5 are J, A, C, K, P and O, and the rest falls to T.
void PaintLetter(Pen& p, int letter) {
  GoldDisc(p);
  constexpr float w = 0.12f;
  const C ink = H(0x7A3E00);
  // The letter is drawn twice: first in light gold 0.03 lower, then in dark ink in its place. The
  // light edge left below the strokes makes it look pressed into the coin.
  for (int pass = 0; pass < 2; ++pass) {
    const C col = pass == 0 ? kGoldLight : ink;
    const V o = pass == 0 ? V{0.0f, 0.03f} : V{0, 0};
    auto L = [&](std::initializer_list<V> pts) {
      // Room for eight points and no check, so a stroke passed to L must not have more; those
      // below have two or three.
      std::array<V, 8> q{};
      int n = 0;
      for (V v : pts) q[static_cast<size_t>(n++)] = v + o;
      p.Line(q.data(), n, w, col);
    };
    switch (letter) {
      case 0: {  // J
        std::array<V, 24> q{};
        int n = 0;
        q[static_cast<size_t>(n++)] = V{-0.06f, -0.22f} + o;
        q[static_cast<size_t>(n++)] = V{0.11f, -0.22f} + o;
        q[static_cast<size_t>(n++)] = V{0.11f, 0.08f} + o;
        // The arc begins at (0.11, 0.08), the end of the stem, and sweeps 160 degrees under it to
        // the left, so stem and hook are one stroke without a joint.
        n = AddArc(q, n, V{-0.03f, 0.08f} + o, 0.14f, 0, 160, 12);
        p.Line(q.data(), n, w, col);
        break;
      }
      case 1:  // A
        L({{-0.2f, 0.24f}, {0, -0.23f}, {0.2f, 0.24f}});
        L({{-0.11f, 0.09f}, {0.11f, 0.09f}});
        break;
      case 2: {  // C
        // From 40 to 320 degrees, which leaves an opening of 80 degrees facing right.
        p.Arc(V{0.02f, 0} + o, 0.19f, 40, 280, w, col);
        break;
      }
      case 3:  // K
        L({{-0.12f, -0.24f}, {-0.12f, 0.24f}});
        L({{0.15f, -0.24f}, {-0.1f, 0.01f}, {0.17f, 0.24f}});
        break;
      case 4: {  // P
        std::array<V, 24> q{};
        int n = 0;
        q[static_cast<size_t>(n++)] = V{-0.12f, 0.25f} + o;
        q[static_cast<size_t>(n++)] = V{-0.12f, -0.22f} + o;
        q[static_cast<size_t>(n++)] = V{0.02f, -0.22f} + o;
        // The bowl starts where the top bar ends and finishes at (0.02, 0.04), level with the
        // point that leads back to the stem. The whole letter is one line of 17 points in an array
        // of 24.
        n = AddArc(q, n, V{0.02f, -0.09f} + o, 0.13f, -90, 180, 12);
        q[static_cast<size_t>(n++)] = V{-0.12f, 0.04f} + o;
        p.Line(q.data(), n, w, col);
        break;
      }
      case 5:  // O
        // A ring centred on the radius of the C's arc and as thick as the other strokes, so the
        // letters match in weight.
        p.Ring(V{0, 0} + o, 0.19f - w * 0.5f, 0.19f + w * 0.5f, 0, 360, col);
        break;
      default:  // T
        L({{-0.2f, -0.22f}, {0.2f, -0.22f}});
        L({{0, -0.22f}, {0, 0.25f}});
        break;
    }
  }
}

void PaintItemSpeed(Pen& p, int) {
  const V upper[4] = {{0.16f, -0.46f}, {-0.26f, 0.08f}, {-0.01f, 0.08f}, {0.06f, -0.06f}};
  const V lower[4] = {{0.28f, -0.1f}, {-0.14f, 0.46f}, {-0.06f, 0.1f}, {0.02f, -0.1f}};
  const V upperHi[4] = {{0.16f, -0.46f}, {-0.26f, 0.08f}, {-0.16f, 0.08f}, {0.1f, -0.3f}};
  // The bolt is two overlapping four-cornered pieces. The first pass lays down both pieces and
  // their strokes in orange, and only then does the second fill both in gold; done piece by piece,
  // the orange edge of the lower one would cut across the gold of the upper.
  for (int pass = 0; pass < 2; ++pass) {
    const C col = pass == 0 ? H(0xE8590C) : kGold;
    if (pass == 0) {
      // The first corner is repeated to close the stroke, half of whose width of 0.08 shows
      // outside the shape as the border.
      V ring[5] = {upper[0], upper[1], upper[2], upper[3], upper[0]};
      p.Line(ring, 5, 0.08f, col);
      V ring2[5] = {lower[0], lower[1], lower[2], lower[3], lower[0]};
      p.Line(ring2, 5, 0.08f, col);
    }
    p.Poly(upper, 4, col);
    p.Poly(lower, 4, col);
  }
  p.Poly(upperHi, 4, White(0.35f));
}

void PaintItemPower(Pen& p, int) {
  // A raised fist: four fingers, the palm, the thumb across and the wrist.
  const C skin = H(0xFFB36B), edge = H(0xB8570F);
  p.Rect({0, 0.38f}, {0.34f, 0.16f}, 0.04f, edge);
  p.Rect({0, 0.37f}, {0.28f, 0.12f}, 0.03f, H(0xFF6B3D));
  p.Rect({0, 0.06f}, {0.6f, 0.5f}, 0.14f, edge);
  // All dark shapes of the hand come before the skin, so the palm's skin covers the lower ends of
  // the finger outlines. The fingers are 0.14 apart and their skin is 0.12 wide, which leaves dark
  // gaps of 0.02 between them.
  for (int i = 0; i < 4; ++i) p.Rect({-0.21f + 0.14f * i, -0.17f}, {0.16f, 0.24f}, 0.07f, edge);
  p.Rect({0, 0.07f}, {0.54f, 0.44f}, 0.12f, skin);
  for (int i = 0; i < 4; ++i) p.Rect({-0.21f + 0.14f * i, -0.16f}, {0.12f, 0.2f}, 0.055f, skin);
  for (int i = 0; i < 3; ++i) p.Line({{-0.14f + 0.14f * i, -0.22f}, {-0.14f + 0.14f * i, -0.08f}}, 0.02f, edge);
  // The thumb comes after palm and fingers because it lies across them; its dark copy sets it off
  // from skin of the same colour.
  p.Rect({-0.04f, 0.02f}, {0.4f, 0.13f}, 0.065f, edge);
  p.Rect({-0.04f, 0.02f}, {0.35f, 0.09f}, 0.045f, skin);
  for (int i = 0; i < 4; ++i) p.Ellipse({-0.21f + 0.14f * i, -0.22f}, 0.035f, 0.02f, White(0.5f));
  // Power lines.
  p.Line({{-0.42f, -0.32f}, {-0.33f, -0.23f}}, 0.04f, kGold);
  p.Line({{0.42f, -0.32f}, {0.33f, -0.23f}}, 0.04f, kGold);
  p.Line({{0, -0.47f}, {0, -0.37f}}, 0.04f, kGold);
}

void PaintItemStop(Pen& p, int) {
  // A stopwatch.
  p.Rect({0, -0.41f}, {0.16f, 0.08f}, 0.03f, kSteelDark);
  p.Rect({0, -0.35f}, {0.08f, 0.08f}, 0.02f, kSteelDark);
  p.Rect({0.28f, -0.3f}, {0.1f, 0.07f}, 0.02f, kSteelDark, C::Clear(), 0, 45);
  p.Circle({0, 0.06f}, 0.4f, H(0x1A9FD0));
  p.Circle({0, 0.06f}, 0.33f, White());
  // An inner radius of 0 turns the ring into a wedge; from -90 it covers 120 degrees, which on the
  // dial is from twelve to four o'clock.
  p.Ring({0, 0.06f}, 0, 0.28f, -90, 120, H(0x3DDCFF, 0.45f));
  for (int i = 0; i < 12; ++i) {
    const V d = Dir(30.0f * i);
    // Twelve marks 30 degrees apart. Those at every third step begin at 0.22 instead of 0.25, so
    // the quarters have longer marks.
    p.Line({V{0, 0.06f} + d * (i % 3 == 0 ? 0.22f : 0.25f), V{0, 0.06f} + d * 0.29f}, 0.025f, kInk);
  }
  p.Line({{0, 0.06f}, {0, -0.16f}}, 0.045f, kInk);
  p.Line({{0, 0.06f}, {0.13f, 0.1f}}, 0.04f, kRed);
  p.Circle({0, 0.06f}, 0.045f, kInk);
}

void PaintItemBomb(Pen& p, int) {
  p.Line({{0.12f, -0.26f}, {0.2f, -0.38f}, {0.3f, -0.4f}, {0.34f, -0.33f}}, 0.045f, H(0xC9A26B));
  p.Glow({0.35f, -0.34f}, 0.15f, H(0xFFB627, 0.6f));
  p.Star({0.35f, -0.34f}, 0.13f, 0.05f, 8, -90, H(0xFF9F1C));
  p.Star({0.35f, -0.34f}, 0.07f, 0.03f, 8, -70, kGold);
  p.Rect({0.1f, -0.2f}, {0.2f, 0.14f}, 0.03f, H(0x5E5A78), C::Clear(), 0, -40);
  // The body is painted after the fuse and the neck and covers their lower ends, so they seem to
  // come out of it.
  p.Circle({-0.04f, 0.08f}, 0.36f, H(0x14121E));
  p.Circle({-0.04f, 0.08f}, 0.33f, H(0x2A2838));
  p.Ellipse({-0.16f, -0.06f}, 0.1f, 0.06f, White(0.4f), -40);
  p.Circle({-0.23f, 0.04f}, 0.025f, White(0.4f));
}

void PaintCoin(Pen& p, int) {
  p.Circle({0, 0.03f}, 0.46f, Black(0.22f));
  p.Circle({0, 0}, 0.46f, kGoldDark);
  p.Circle({0, -0.015f}, 0.41f, kGold);
  // A full turn makes the arc a thin circle, the raised line inside the coin's edge.
  p.Arc({0, -0.015f}, 0.31f, 0, 360, 0.035f, kGoldDark);
  p.Star({0, -0.015f}, 0.17f, 0.075f, 5, -90, kGoldDark);
  p.Arc({0, 0}, 0.36f, 200, 80, 0.045f, White(0.6f));
}

void PaintGemIcon(Pen& p, int) {
  const C dark = H(0x1A8FC0);
  p.Poly({{-0.24f, -0.34f}, {0.24f, -0.34f}, {0.46f, -0.08f}, {0, 0.46f}, {-0.46f, -0.08f}}, dark);
  // The same outline, a little smaller, over the dark one, which stays visible as a border. The
  // facets that follow use the corners of this smaller gem, so they have to change together.
  p.Poly({{-0.21f, -0.3f}, {0.21f, -0.3f}, {0.41f, -0.08f}, {0, 0.4f}, {-0.41f, -0.08f}}, kGemBlue);
  p.Poly({{-0.21f, -0.3f}, {0.21f, -0.3f}, {0.41f, -0.08f}, {-0.41f, -0.08f}}, H(0x9BEEFF));
  p.Poly({{-0.09f, -0.3f}, {0.09f, -0.3f}, {0.15f, -0.08f}, {-0.15f, -0.08f}}, White(0.55f));
  p.Poly({{0.15f, -0.08f}, {0.41f, -0.08f}, {0, 0.4f}}, H(0x22B5E8));
  p.Line({{-0.15f, -0.08f}, {0, 0.4f}, {0.15f, -0.08f}}, 0.015f, White(0.5f));
  Twinkle(p, {-0.22f, -0.2f}, 0.09f, White());
}

void PaintStar(Pen& p, int) {
  // The shadow is as large as the star and 0.03 lower, so it shows only along the lower edges.
  p.Star({0, 0.05f}, 0.5f, 0.24f, 5, -90, Black(0.2f));
  p.Star({0, 0.02f}, 0.5f, 0.24f, 5, -90, kGoldDark);
  p.Star({0, 0.02f}, 0.42f, 0.2f, 5, -90, kGold);
  p.Ellipse({-0.1f, -0.08f}, 0.07f, 0.04f, White(0.6f), -35);
}

// The star reward (gems): a shooting star over a night-blue disc, its trail running down to the
// left and a small gem at the foot, so it never reads as a rating star.
void PaintRewardStar(Pen& p, int) {
  p.Circle({0, 0.03f}, 0.47f, Black(0.22f));
  p.Circle({0, 0}, 0.47f, H(0x2B2170), H(0x8C7CFF), 0.035f);
  p.Circle({0, 0}, 0.39f, H(0x3A2C8E));
  // The trail: three tapering streaks from the star back to the lower left.
  const eng::Vec2 head{0.13f, -0.12f};
  const eng::Vec2 tails[3] = {{-0.36f, 0.2f}, {-0.28f, 0.3f}, {-0.4f, 0.06f}};
  const C trail[3] = {H(0x7FE7FF, 0.9f), H(0xC9B8FF, 0.7f), H(0xFFFFFF, 0.55f)};
  const float widths[3] = {0.17f, 0.1f, 0.08f};
  for (int i = 0; i < 3; ++i) {
    const eng::Vec2 d = head - tails[i];
    // The vector across the streak, scaled to half its width. For the first streak d is (0.49,
    // -0.32), about 0.585 long, and n comes out as about (0.047, 0.071), whose length is 0.085. A
    // tail placed on the head would divide by zero.
    const eng::Vec2 n = eng::Vec2{-d.y, d.x} * (widths[i] * 0.5f / std::sqrt(d.x * d.x + d.y * d.y));
    // A triangle with its point at the tail and its base centred on the star, which is painted
    // later and covers the base.
    p.Poly({tails[i], head + n, head - n}, trail[i]);
  }
  p.Star({head.x, head.y + 0.02f}, 0.27f, 0.12f, 5, -72, Black(0.2f));
  // Starting at -72 instead of -90 tilts the star 18 degrees clockwise; the shadow and the gold
  // star use the same angle so that the three stay aligned.
  p.Star(head, 0.27f, 0.12f, 5, -72, kGoldDark);
  p.Star(head, 0.21f, 0.095f, 5, -72, kGold);
  p.Ellipse({head.x - 0.04f, head.y - 0.05f}, 0.045f, 0.025f, White(0.7f), -35);
  // Small sparkles in the sky.
  p.Circle({-0.12f, -0.28f}, 0.025f, White(0.8f));
  p.Circle({0.3f, 0.12f}, 0.02f, White(0.7f));
  p.Circle({-0.04f, 0.02f}, 0.018f, White(0.6f));
  // The gem it pays.
  const C dark = H(0x1A8FC0);
  p.Poly({{0.13f, 0.17f}, {0.27f, 0.17f}, {0.33f, 0.24f}, {0.2f, 0.38f}, {0.07f, 0.24f}}, dark);
  p.Poly({{0.145f, 0.185f}, {0.255f, 0.185f}, {0.305f, 0.24f}, {0.2f, 0.35f}, {0.095f, 0.24f}}, H(0x3DDCFF));
}

void PaintGift(Pen& p, int) {
  const C box = kRed, boxDark = H(0xC21E3E), ribbon = kGold;
  // Bow.
  p.Ellipse({-0.14f, -0.3f}, 0.15f, 0.09f, H(0xE0A100), -25);
  p.Ellipse({0.14f, -0.3f}, 0.15f, 0.09f, H(0xE0A100), 25);
  // Smaller ellipses in the dark box colour over the gold ones make the loops of the bow look
  // hollow.
  p.Ellipse({-0.14f, -0.3f}, 0.09f, 0.045f, boxDark, -25);
  p.Ellipse({0.14f, -0.3f}, 0.09f, 0.045f, boxDark, 25);
  // Box and lid.
  p.Rect({0, 0.14f}, {0.7f, 0.52f}, 0.06f, box);
  p.Rect({0.2f, 0.14f}, {0.3f, 0.52f}, 0.06f, boxDark);
  p.Rect({0, -0.15f}, {0.82f, 0.2f}, 0.06f, H(0xFF5A77));
  p.Rect({0, -0.1f}, {0.82f, 0.06f}, 0.03f, Black(0.12f));
  // Painted after box and lid, as the ribbon runs over both: from -0.31, just above the lid, to
  // 0.41, just below the box. The knot comes last and hides the place where the ribbon meets the
  // bow.
  p.Rect({0, 0.05f}, {0.16f, 0.72f}, 0.02f, ribbon);
  p.Rect({-0.03f, 0.05f}, {0.04f, 0.72f}, 0.02f, White(0.4f));
  p.Circle({0, -0.27f}, 0.07f, ribbon);
}

void PaintRewardBox(Pen& p, int) {
  // A mystery box: violet with gold bands and a question mark.
  const C box = kPurple, boxDark = H(0x4A40D0);
  p.Ellipse({0, 0.45f}, 0.42f, 0.05f, Black(0.25f));
  p.Rect({0, 0.12f}, {0.76f, 0.6f}, 0.08f, boxDark);
  // Smaller than the dark box and moved up and left by 0.02, so both share their top and left
  // edges and a dark strip of 0.04 stays at the right and the bottom as the shaded side.
  p.Rect({-0.02f, 0.1f}, {0.72f, 0.56f}, 0.07f, box);
  p.Rect({0, -0.22f}, {0.86f, 0.2f}, 0.07f, H(0x857DFF));
  p.Rect({0, -0.15f}, {0.86f, 0.05f}, 0.025f, Black(0.15f));
  for (float x : {-0.3f, 0.3f}) p.Rect({x, 0.07f}, {0.08f, 0.74f}, 0.03f, kGold);
  p.Rect({0, -0.29f}, {0.8f, 0.04f}, 0.02f, White(0.35f));
  QuestionMark(p, {0, 0.12f}, 0.4f, 0.08f, White());
  Twinkle(p, {0.36f, -0.38f}, 0.1f, kGoldLight);
}

void PaintPause(Pen& p, int) {
  p.Rect({-0.15f, 0}, {0.18f, 0.6f}, 0.07f, White());
  p.Rect({0.15f, 0}, {0.18f, 0.6f}, 0.07f, White());
}

void PaintMenu(Pen& p, int) {
  for (float y : {-0.22f, 0.0f, 0.22f}) p.Rect({0, y}, {0.64f, 0.12f}, 0.06f, White());
}

void PaintLock(Pen& p, int) {
  std::array<V, 24> shackle{};
  int n = 0;
  shackle[static_cast<size_t>(n++)] = {-0.18f, 0.0f};
  // From 180 degrees over the top to 360, between two points that form the legs: 19 points in an
  // array of 24.
  n = AddArc(shackle, n, {0, -0.14f}, 0.18f, 180, 180, 16);
  shackle[static_cast<size_t>(n++)] = {0.18f, 0.0f};
  p.Line(shackle.data(), n, 0.12f, H(0x8C8AA0));
  // The same line again but thinner, which leaves a darker edge of 0.025 on both sides. The legs
  // end at 0, below the body's top at -0.07, so the body painted next hides their ends.
  p.Line(shackle.data(), n, 0.07f, H(0xD5D3E2));
  p.Rect({0, 0.18f}, {0.62f, 0.5f}, 0.1f, H(0xC98A00));
  p.Rect({0, 0.16f}, {0.56f, 0.44f}, 0.08f, H(0xFFB627));
  p.Rect({-0.18f, 0.16f}, {0.06f, 0.32f}, 0.03f, White(0.35f));
  p.Circle({0, 0.12f}, 0.07f, H(0x5A3A00));
  p.Poly({{-0.035f, 0.12f}, {0.035f, 0.12f}, {0.05f, 0.28f}, {-0.05f, 0.28f}}, H(0x5A3A00));
}

void PaintPickupEnemy(Pen& p, int) {
  // A spiked mine in the enemy arcs' colours.
  const C edge = kRed, body = H(0x20202A);
  p.Star({0, 0}, 0.5f, 0.3f, 10, -90, edge);
  // The dark star is a little smaller than the red one under it, so the spikes keep a red edge.
  // Both have ten tips starting at the top and must keep the same count and angle to stay aligned.
  p.Star({0, 0}, 0.44f, 0.27f, 10, -90, body);
  p.Circle({0, 0}, 0.3f, H(0x2E2E3C), edge, 0.035f);
  p.Poly({{-0.2f, -0.1f}, {-0.04f, -0.02f}, {-0.06f, 0.03f}, {-0.19f, -0.03f}}, edge);
  p.Poly({{0.2f, -0.1f}, {0.19f, -0.03f}, {0.06f, 0.03f}, {0.04f, -0.02f}}, edge);
  // The upper part of a small circle, from 200 to 340 degrees, gives a mouth with its corners
  // down.
  p.Arc({0, 0.2f}, 0.1f, 200, 140, 0.035f, edge);
  p.Ellipse({-0.1f, -0.17f}, 0.06f, 0.03f, White(0.3f), -30);
}

// ---------------------------------------------------------------- decorations

void DecoFork(Pen& p, C metal, C shade, float tilt) {
  // A tilted fork needs two turns: this transform moves the centre of each part round the origin,
  // and the angle passed to Rect turns the part itself. With only one of them the parts would come
  // apart. Both use `tilt`.
  const eng::Affine2 t = eng::Affine2::TRS({0, 0}, tilt, {1, 1});
  auto T = [&](V v) { return t.Apply(v); };
  p.Rect(T({0, 0.22f}), {0.12f, 0.5f}, 0.06f, shade, C::Clear(), 0, tilt);
  p.Rect(T({-0.01f, 0.21f}), {0.09f, 0.48f}, 0.045f, metal, C::Clear(), 0, tilt);
  p.Rect(T({0, -0.08f}), {0.34f, 0.14f}, 0.06f, metal, C::Clear(), 0, tilt);
  // Four tines with centres spread evenly from -0.13 to 0.13, inside the crossbar's width of 0.34.
  for (int i = 0; i < 4; ++i) p.Rect(T({-0.13f + 0.0867f * i, -0.27f}), {0.05f, 0.32f}, 0.025f, metal, C::Clear(), 0, tilt);
  p.Rect(T({-0.03f, 0.22f}), {0.025f, 0.4f}, 0.012f, White(0.5f), C::Clear(), 0, tilt);
}

void PaintDecoFork1(Pen& p, int) { DecoFork(p, H(0xD8DCE8), H(0x8E94A8), -20); }
void PaintDecoFork2(Pen& p, int) { DecoFork(p, H(0xFFD23F), H(0xB87800), 25); }

void PaintDecoCake(Pen& p, int) {
  GroundShadow(p, {0, 0.42f}, 0.42f, 0.06f);
  p.Ellipse({0, 0.3f}, 0.4f, 0.1f, H(0xE58AA8));
  p.Rect({0, 0.12f}, {0.8f, 0.36f}, 0.02f, H(0xFFB3C7));
  p.Rect({0, 0.16f}, {0.8f, 0.06f}, 0.01f, H(0xFFF4E0));
  p.Ellipse({0, -0.06f}, 0.4f, 0.1f, H(0xFFF4E0));
  // Drips of icing over the cake's side; their tops lie within the icing ellipse painted before
  // them, so no seam shows.
  for (float x : {-0.28f, -0.1f, 0.08f, 0.26f}) p.Ellipse({x, 0.0f}, 0.05f, 0.08f, H(0xFFF4E0));
  p.Rect({0, -0.26f}, {0.06f, 0.22f}, 0.02f, H(0x6CC8FF));
  p.Ellipse({0, -0.42f}, 0.045f, 0.07f, H(0xFFB627));
  p.Glow({0, -0.42f}, 0.09f, H(0xFFD23F, 0.5f));
  p.Circle({-0.2f, -0.08f}, 0.05f, kRed);
  p.Circle({0.22f, -0.07f}, 0.05f, kRed);
}

void PaintDecoMilk(Pen& p, int) {
  GroundShadow(p, {0, 0.44f}, 0.3f, 0.05f);
  p.Rect({0, 0.1f}, {0.46f, 0.66f}, 0.14f, White());
  p.Rect({0, -0.3f}, {0.26f, 0.16f}, 0.04f, White());
  p.Rect({0, -0.4f}, {0.3f, 0.08f}, 0.03f, H(0x3D8BFF));
  p.Rect({0, 0.14f}, {0.46f, 0.26f}, 0.02f, H(0x3D8BFF));
  std::array<V, 24> drop{};
  const int n = Teardrop(drop, {0, 0.03f}, {0, 0.16f}, 0.07f, 14);
  p.Poly(drop.data(), n, White());
  p.Rect({0.13f, 0.1f}, {0.06f, 0.54f}, 0.03f, Black(0.08f));
  p.Rect({-0.14f, 0.05f}, {0.05f, 0.4f}, 0.025f, H(0xE6F0FF));
}

void PaintDecoIcecream(Pen& p, int) {
  p.Poly({{-0.22f, -0.04f}, {0.22f, -0.04f}, {0, 0.47f}}, H(0xE0A15A));
  p.Line({{-0.14f, 0.06f}, {0.08f, 0.3f}}, 0.02f, H(0xB8733A));
  p.Line({{0.14f, 0.06f}, {-0.08f, 0.3f}}, 0.02f, H(0xB8733A));
  p.Line({{-0.04f, -0.02f}, {0.12f, 0.16f}}, 0.02f, H(0xB8733A));
  p.Line({{0.04f, -0.02f}, {-0.12f, 0.16f}}, 0.02f, H(0xB8733A));
  // The three scoops come after the cone and hide its straight top edge and the upper ends of the
  // waffle lines.
  p.Circle({-0.1f, -0.12f}, 0.16f, H(0x8FE3C0));
  p.Circle({0.1f, -0.12f}, 0.16f, H(0xFF9EC0));
  p.Circle({0, -0.26f}, 0.16f, H(0xFFF4E0));
  p.Circle({0.03f, -0.42f}, 0.05f, kRed);
  p.Ellipse({-0.06f, -0.3f}, 0.05f, 0.03f, White(0.7f), -30);
}

void PaintDecoWaffle(Pen& p, int) {
  p.Rect({0, 0.03f}, {0.8f, 0.8f}, 0.14f, H(0xC98A3A), C::Clear(), 0, 8);
  p.Rect({0, 0}, {0.78f, 0.78f}, 0.13f, H(0xF2B45A), C::Clear(), 0, 8);
  // The same 8 degrees as the tilt of the two squares, so the lines of the grid run parallel to
  // the waffle's edges.
  const eng::Affine2 t = eng::Affine2::TRS({0, 0}, 8, {1, 1});
  for (int i = -1; i <= 1; ++i) {
    const float k = 0.17f * i + 0.085f;
    p.Line({t.Apply({k - 0.085f, -0.34f}), t.Apply({k - 0.085f, 0.34f})}, 0.035f, H(0xC98A3A));
    p.Line({t.Apply({-0.34f, k - 0.085f}), t.Apply({0.34f, k - 0.085f})}, 0.035f, H(0xC98A3A));
  }
  p.Line({t.Apply({0.255f, -0.34f}), t.Apply({0.255f, 0.34f})}, 0.035f, H(0xC98A3A));
  p.Line({t.Apply({-0.34f, 0.255f}), t.Apply({0.34f, 0.255f})}, 0.035f, H(0xC98A3A));
  p.Rect({0.05f, -0.05f}, {0.2f, 0.15f}, 0.03f, H(0xFFF0A0), C::Clear(), 0, 8);
  p.Ellipse({-0.12f, 0.1f}, 0.2f, 0.13f, H(0xC8701E, 0.55f), 20);
}

void PaintDecoHamburger(Pen& p, int) {
  GroundShadow(p, {0, 0.43f}, 0.4f, 0.05f);
  p.Rect({0, 0.3f}, {0.8f, 0.18f}, 0.09f, H(0xD98A3A));
  p.Rect({0, 0.17f}, {0.84f, 0.12f}, 0.06f, H(0x6B3A1F));
  p.Poly({{-0.34f, 0.1f}, {0.34f, 0.1f}, {0.1f, 0.22f}}, H(0xFFC93C));
  std::array<V, 20> leaf{};
  int n = 0;
  // Nine points from -0.42 to 0.42 that alternate between 0.06 and 0.12; the thick line through
  // them gives the wavy edge of the leaf.
  for (int i = 0; i <= 8; ++i) leaf[static_cast<size_t>(n++)] = {-0.42f + 0.105f * i, (i % 2 ? 0.12f : 0.06f)};
  p.Line(leaf.data(), n, 0.07f, H(0x5BD66B));
  p.Rect({0, 0.04f}, {0.8f, 0.06f}, 0.03f, H(0xFF5A4A));
  std::array<V, 24> bun{};
  // The upper half of a circle, closed by a straight line at y = 0, with 19 points in an array of
  // 24. It is painted after the fillings, so the bun rests on them.
  int m = AddArc(bun, 0, {0, 0.0f}, 0.41f, 180, 180, 18);
  p.Poly(bun.data(), m, H(0xE8A04A));
  p.Ellipse({-0.12f, -0.22f}, 0.1f, 0.05f, White(0.35f), -20);
  for (V s : {V{-0.2f, -0.14f}, V{0.0f, -0.26f}, V{0.18f, -0.16f}, V{0.06f, -0.1f}, V{-0.06f, -0.3f}})
    p.Ellipse(s, 0.03f, 0.018f, H(0xFFF4E0), 30);
}

// ---------------------------------------------------------------- grounds, special, marker
// Grounds are drawn big and faint under the rings: round, soft patterns.

// Scattered spots on a disc: the angle and the radius come from two unrelated hashes of `i`, so
// no spiral or band shows.
float Hash01(unsigned i, unsigned salt) {
  // Multiplication binds before the xor, so index and salt are each spread by their own factor and
  // then mixed. The + 1 keeps index 0 from giving a product of 0. Unsigned overflow wraps, which
  // the hash relies on, and the result depends only on the arguments, so a ground looks the same
  // each time it is painted.
  unsigned x = (i + 1u) * 2654435761u ^ salt * 2246822519u;
  x ^= x >> 15;
  x *= 2246822519u;
  x ^= x >> 13;
  // Dropping eight of the 32 bits leaves 24, which a float holds exactly; divided by 2 to the
  // 24th, the result is at least 0 and stays below 1.
  return static_cast<float>(x >> 8) / 16777216.0f;
}
V Scatter(int i, float rMin, float rMax) {
  const unsigned u = static_cast<unsigned>(i);
  // Salt 1 gives the angle and salt 2 the radius. The square root moves spots outwards, since a
  // ring further out has more area to fill; without it they would crowd in the middle. For a range
  // of 0.06 to 0.45, a hash of 0.25 gives 0.06 + 0.39 * 0.5 = 0.255.
  return Dir(360.0f * Hash01(u, 1)) * (rMin + (rMax - rMin) * std::sqrt(Hash01(u, 2)));
}

void PaintGround0(Pen& p, int) {  // a meadow
  p.Circle({0, 0}, 0.5f, H(0x2F6B55));
  p.Circle({0, 0}, 0.47f, H(0x3A7F62));
  for (int i = 0; i < 90; ++i) {
    const V c = Scatter(i, 0.06f, 0.45f);
    p.Line({c + V{-0.008f, 0}, c + V{-0.002f, -0.012f}, c + V{0.002f, 0}, c + V{0.008f, -0.01f}}, 0.003f,
           H(0x74C495));
  }
  // The step of 7 spreads the flowers over the hash. Where 7 i + 3 is below 90, the flower shares
  // its angle with the tuft of that index and lies within 0.04 of it.
  for (int i = 0; i < 24; ++i) p.Circle(Scatter(i * 7 + 3, 0.1f, 0.44f), 0.005f, i % 2 ? H(0xFFF4E0) : kGold);
}

void PaintGround1(Pen& p, int) {  // a checked picnic cloth
  p.Circle({0, 0}, 0.5f, H(0xF3ECFF));
  constexpr int kCells = 16;
  const float cell = 1.0f / kCells;
  for (int y = 0; y < kCells; ++y)
    for (int x = 0; x < kCells; ++x) {
      if ((x + y) % 2) continue;
      const V c{-0.5f + cell * (x + 0.5f), -0.5f + cell * (y + 0.5f)};
      // Drops the cells near the edge of the cloth. A cell is 0.0625 wide and its corner lies
      // about 0.044 from its centre, so a kept cell reaches at most 0.494 and stays inside the
      // disc of 0.5. The hem painted afterwards covers the jagged outer border.
      if (c.Length() > 0.45f) continue;
      p.Rect(c, {cell, cell}, 0, H(0xFF8FA8, 0.7f));
    }
  p.Ring({0, 0}, 0.44f, 0.5f, 0, 360, H(0xE0D4FA));
  p.Arc({0, 0}, 0.47f, 0, 360, 0.006f, H(0xFF8FA8));
}

void PaintGround2(Pen& p, int) {  // the night sky
  p.Circle({0, 0}, 0.5f, H(0x141236));
  p.Circle({0, 0}, 0.47f, H(0x1E1B4E));
  for (int i = 0; i < 70; ++i)
    p.Circle(Scatter(i, 0.04f, 0.45f), i % 7 == 0 ? 0.005f : 0.0028f, White(i % 3 == 0 ? 0.9f : 0.55f));
  // The indices start at 100, beyond the 70 used for the dots, so a twinkle does not repeat the
  // angle of one of them.
  for (int i = 0; i < 4; ++i) Twinkle(p, Scatter(100 + i, 0.25f, 0.44f), 0.012f, White(0.8f));
}

void PaintSpecial(Pen& p, int) {  // a crown
  // Eight very faint glows whose radii shrink from 0.5 to 0.29; they pile up towards the middle,
  // which makes the halo fade softly outwards.
  for (int i = 0; i < 8; ++i) p.Glow({0, -0.02f}, 0.5f - 0.03f * i, H(0xFFD23F, 0.022f));
  p.Poly({{-0.4f, 0.22f}, {-0.42f, -0.2f}, {-0.2f, 0.0f}, {0, -0.3f}, {0.2f, 0.0f}, {0.42f, -0.2f}, {0.4f, 0.22f}},
         kGoldDark);
  p.Poly({{0, 0.18f}, {-0.36f, 0.18f}, {-0.38f, -0.12f}, {-0.2f, 0.05f}, {0, -0.22f}, {0.2f, 0.05f}, {0.38f, -0.12f},
          {0.36f, 0.18f}},
         kGold);
  p.Rect({0, 0.24f}, {0.84f, 0.14f}, 0.04f, kGoldDark);
  p.Rect({0, 0.23f}, {0.78f, 0.09f}, 0.03f, kGold);
  for (V c : {V{-0.42f, -0.22f}, V{0, -0.32f}, V{0.42f, -0.22f}}) p.Circle(c, 0.055f, kRed);
  p.Circle({0, 0.23f}, 0.045f, kGemBlue);
  p.Circle({-0.24f, 0.23f}, 0.035f, H(0x5BD66B));
  p.Circle({0.24f, 0.23f}, 0.035f, H(0xB36BFF));
  p.Ellipse({-0.18f, -0.02f}, 0.05f, 0.025f, White(0.5f), -40);
}

void PaintMarker(Pen& p, int) {  // a stage stop on the path
  p.Circle({0, 0}, 0.48f, White(0.18f));
  p.Circle({0, 0}, 0.34f, H(0xFFB627));
  p.Circle({0, 0}, 0.26f, H(0xFFD86B));
  p.Star({0, 0.01f}, 0.18f, 0.08f, 5, -90, White(0.95f));
}

// ---------------------------------------------------------------- the table

using Painter = kit::PicturePainter;

// One picture of the table. `param` is handed to the painter with the pen: an id for avatars,
// collectibles and letters, and 0 for the painters that ignore it.
struct Entry {
  std::string name;
  Painter paint;
  int param;
};

void AvatarEntry(Pen& p, int id) { PaintAvatar(p, id); }

// Built once, on the first call, and unchanged after that, so the reference stays valid for the
// rest of the run. To add a picture, add its painter and a line here; registration and the list of
// names follow from it.
const std::vector<Entry>& Entries() {
  static const std::vector<Entry> entries = [] {
    std::vector<Entry> e;
    for (int i = 0; i < kAvatarPictureCount; ++i) e.push_back({AvatarPictureName(i), &AvatarEntry, i});
    // Collectible ids run from 1 up to and including the count, while avatars, letters,
    // decorations and grounds count from 0.
    for (int i = 1; i <= kCollectPictureCount; ++i) e.push_back({CollectPictureName(i), &PaintCollect, i});
    e.push_back({"collect_locked", &PaintCollectLocked, 0});
    for (int i = 0; i < 7; ++i) e.push_back({std::string(LetterPictureName(i)), &PaintLetter, i});
    // These four names are also written out in ItemPictureName, so both places must change
    // together.
    e.push_back({"item_speed", &PaintItemSpeed, 0});
    e.push_back({"item_power", &PaintItemPower, 0});
    e.push_back({"item_stop", &PaintItemStop, 0});
    e.push_back({"item_bomb", &PaintItemBomb, 0});
    e.push_back({"coin", &PaintCoin, 0});
    e.push_back({"gem", &PaintGemIcon, 0});
    e.push_back({"star", &PaintStar, 0});
    e.push_back({"reward_star", &PaintRewardStar, 0});
    e.push_back({"gift", &PaintGift, 0});
    e.push_back({"reward_box", &PaintRewardBox, 0});
    e.push_back({"pause", &PaintPause, 0});
    e.push_back({"menu", &PaintMenu, 0});
    e.push_back({"lock", &PaintLock, 0});
    e.push_back({"pickup_enemy", &PaintPickupEnemy, 0});
    // In the order of the names in DecorationPictureName, as the loop pairs the two by index: the
    // second fork, for instance, stands at 5 and not beside the first. A change of order in only
    // one of them would put pictures under the wrong names.
    const Painter decos[7] = {&PaintDecoFork1, &PaintDecoCake,  &PaintDecoMilk,     &PaintDecoIcecream,
                              &PaintDecoWaffle, &PaintDecoFork2, &PaintDecoHamburger};
    for (int i = 0; i < 7; ++i) e.push_back({std::string(DecorationPictureName(i)), decos[i], 0});
    const Painter grounds[3] = {&PaintGround0, &PaintGround1, &PaintGround2};
    for (int i = 0; i < 3; ++i) e.push_back({std::string(GroundPictureName(i)), grounds[i], 0});
    e.push_back({"special", &PaintSpecial, 0});
    e.push_back({"marker", &PaintMarker, 0});
    namespace ip = interfacepictures;
    e.push_back({"ui_play", &ip::PaintPlay, 0});
    e.push_back({"ui_retry", &ip::PaintRetry, 0});
    e.push_back({"ui_home", &ip::PaintHome, 0});
    e.push_back({"ui_broken_ring", &ip::PaintBrokenRing, 0});
    e.push_back({"ui_sparkle", &ip::PaintSparkle, 0});
    e.push_back({"ui_star_slot", &ip::PaintStarSlot, 0});
    e.push_back({"ui_gear", &ip::PaintGear, 0});
    e.push_back({"ui_trophy", &ip::PaintTrophy, 0});
    e.push_back({"ui_podium", &ip::PaintPodium, 0});
    e.push_back({"ui_store", &ip::PaintStore, 0});
    e.push_back({"ui_album", &ip::PaintAlbum, 0});
    e.push_back({"ui_check", &ip::PaintCheck, 0});
    e.push_back({"ui_flag", &ip::PaintFlag, 0});
    e.push_back({"ui_line_speed", &ip::PaintLineSpeed, 0});
    e.push_back({"ui_drawin_speed", &ip::PaintDrawInSpeed, 0});
    e.push_back({"ui_hourglass", &ip::PaintHourglass, 0});
    return e;
  }();
  return entries;
}

}  // namespace

// Gives avatar00, avatar01 and so on; the number is padded to two digits. An id outside 0 to
// kAvatarPictureCount - 1 gives an empty string, so callers have to allow for a missing name.
std::string AvatarPictureName(int avatarId) {
  if (avatarId < 0 || avatarId >= kAvatarPictureCount) return {};
  char buf[16];
  std::snprintf(buf, sizeof buf, "avatar%02d", avatarId);
  return buf;
}

// Pads to three digits, so id 7 gives collect007. Ids begin at 1: 0 gives an empty string, as does
// an id above kCollectPictureCount.
std::string CollectPictureName(int colId) {
  if (colId < 1 || colId > kCollectPictureCount) return {};
  char buf[16];
  std::snprintf(buf, sizeof buf, "collect%03d", colId);
  return buf;
}

// The view points at static text, so it may be kept for the whole run. Entries registers the
// letters under these names, with the same index that PaintLetter switches on.
std::string_view LetterPictureName(int letter) {
  static constexpr std::string_view names[7] = {"letter_J", "letter_A", "letter_C", "letter_K",
                                                "letter_P", "letter_O", "letter_T"};
  return letter >= 0 && letter < 7 ? names[letter] : std::string_view{};
}

std::string_view ItemPictureName(int item) {
  static constexpr std::string_view names[4] = {"item_speed", "item_power", "item_stop", "item_bomb"};
  return item >= 0 && item < 4 ? names[item] : std::string_view{};
}

std::string_view DecorationPictureName(int objIndex) {
  // Entries takes the registered names from here, so an edit to one of these strings renames the
  // picture for those who look it up by text.
  static constexpr std::string_view names[7] = {"deco_fork1",  "deco_cake",  "deco_milk",    "deco_icecream",
                                                "deco_waffle", "deco_fork2", "deco_hambuger"};
  return objIndex >= 0 && objIndex < 7 ? names[objIndex] : std::string_view{};
}

std::string_view GroundPictureName(int ground) {
  static constexpr std::string_view names[3] = {"ground0", "ground1", "ground2"};
  return ground >= 0 && ground < 3 ? names[ground] : std::string_view{};
}

// Copies the names out of the table once and then returns the same list, in the order in which
// RegisterGamePictures goes through the entries.
const std::vector<std::string>& GamePictureNames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> n;
    for (const Entry& e : Entries()) n.push_back(e.name);
    return n;
  }();
  return names;
}

void RegisterGamePictures() {
  // Passes on the name, the painter and its parameter; no painter is called directly here.
  for (const Entry& e : Entries()) kit::RegisterPicture(e.name, e.paint, e.param);
}

}  // namespace ringsip
