#pragma once
// Draws a picture from shapes in its own unit box: local (-0.5, -0.5)..(0.5, 0.5), y down, angles
// from +x towards +y (clockwise as seen). `place` maps the box wherever it goes: onto a sprite's
// box in the interface (y down) or onto a spot of the play plane (y up, mirrored). A map that
// scales both axes alike keeps circles, rounded boxes and ring sectors as they are; one that
// stretches (an avatar pulled wide while pressed) turns them into polygons so the stretch shows.
//
// Colours: every colour given to a shape is the picture's own, combined with the pen's tint:
//   TintMode::Multiply    own colour times the tint (a white tint leaves the picture as painted)
//   TintMode::FillRegion  the tint is the colour of the one fill region (colour `kFill`); the
//                         own colours only take the tint's alpha
// Nothing here allocates: points go through a fixed buffer into the draw list's own storage.
#include <array>
#include <initializer_list>

#include "engine/Draw.h"
#include "engine/Math.h"

namespace kit {

class PicturePen {
 public:
  enum class TintMode { Multiply, FillRegion };
  // Stands for "the fill region's colour" in any shape call.
  static constexpr eng::Color kFill{-1, -1, -1, -1};
  static constexpr int kMaxPoints = 96;

  PicturePen(eng::DrawList& out, const eng::Affine2& place, eng::DrawSpace space, int layer, eng::Color tint);

  void SetTintMode(TintMode mode) { mode_ = mode; }
  TintMode tintMode() const { return mode_; }
  // The colour a shape given `c` is drawn with.
  eng::Color Resolve(eng::Color c) const;
  eng::Color tint() const { return tint_; }

  void Circle(eng::Vec2 c, float r, eng::Color fill, eng::Color outline = eng::Color::Clear(), float outlineWidth = 0);
  // A glowing disc: additive, fades nothing by itself (give it a low alpha).
  void Glow(eng::Vec2 c, float r, eng::Color color);
  void Ellipse(eng::Vec2 c, float rx, float ry, eng::Color fill, float rotationDeg = 0);
  void Rect(eng::Vec2 c, eng::Vec2 size, float corner, eng::Color fill, eng::Color outline = eng::Color::Clear(),
            float outlineWidth = 0, float rotationDeg = 0);
  // Annulus sector from `startDeg` over `spanDeg` (clockwise as seen); inner radius 0 is a pie.
  void Ring(eng::Vec2 c, float innerR, float outerR, float startDeg, float spanDeg, eng::Color fill,
            eng::Color rim = eng::Color::Clear());
  // Convex polygon, or one every point of which the first point sees (a fan around it).
  void Poly(std::initializer_list<eng::Vec2> pts, eng::Color fill);
  void Poly(const eng::Vec2* pts, int n, eng::Color fill);
  // Stroke with round joins and flat ends.
  void Line(std::initializer_list<eng::Vec2> pts, float width, eng::Color color);
  void Line(const eng::Vec2* pts, int n, float width, eng::Color color);
  // Stroke along a circular arc (angles as for Ring).
  void Arc(eng::Vec2 c, float r, float startDeg, float spanDeg, float width, eng::Color color);
  // A star of `points` tips (tips at `outerR`, notches at `innerR`), first tip at `rotationDeg`
  // (-90 points up). Drawn as a centre polygon with one kite per tip so it needs no concave fill.
  void Star(eng::Vec2 c, float outerR, float innerR, int points, float rotationDeg, eng::Color fill);

  eng::DrawList& out() { return out_; }

 private:
  eng::Vec2 Map(eng::Vec2 p) const { return place_.Apply(p); }
  float MapAngle(float localDeg) const { return flip_ ? axisDeg_ - localDeg : axisDeg_ + localDeg; }
  void EmitPoly(int n, eng::Color fill);     // buf_[0..n) already mapped
  void EmitStroke(int n, float width, eng::Color color, bool closed);

  eng::DrawList& out_;
  eng::Affine2 place_;
  eng::DrawSpace space_;
  int layer_;
  eng::Color tint_;
  TintMode mode_ = TintMode::Multiply;
  bool similar_ = true;  // the map scales both axes alike (no stretch, no shear)
  bool flip_ = false;    // the map mirrors (y up from y down)
  float scale_ = 1;
  float axisDeg_ = 0;
  std::array<eng::Vec2, kMaxPoints + 1> buf_{};
};

}  // namespace kit
