/*
 * Draws a widget either as a book or front-end picture, or as a plain shape with an optional
 * shadow beneath. Emit resolves placement and alpha first, then chooses the path; the shadow and
 * the shape itself share EmitShape, differing in offset and colours.
 */
#include "kit/Sprite.h"

#include <algorithm>

#include "kit/PictureBook.h"

namespace kit {

Sprite::Sprite() { size = {100, 100}; }

bool Sprite::SetPictureName(std::string_view name) {
  const int found = FindPicture(name);
  if (found < 0) return false;
  picture = found;
  shape = Shape::Picture;
  return true;
}

const std::string& Sprite::pictureName() const { return PictureName(picture); }

void Sprite::EmitShape(eng::DrawList& out, const eng::Affine2& m, eng::Vec2 offset, eng::Color fill,
                       eng::Color rim) const {
  const eng::Vec2 sc = m.Scale();
  // The offset is added after the map, so the shadow falls the same way however the sprite is
  // turned.
  const eng::Vec2 centre = m.Translation() + offset;
  const float rimWidth = rim.a > 0 ? outlineWidth * std::min(sc.x, sc.y) : 0;
  if (shape == Shape::Circle) {
    const float r = 0.5f * std::min(size.x * sc.x, size.y * sc.y);
    out.Circle(space, layer, centre, r, fill, rim, rimWidth);
  } else {
    out.RoundRect(space, layer, centre, {size.x * sc.x, size.y * sc.y}, cornerRadius * std::min(sc.x, sc.y), fill,
                  rim, rimWidth, m.RotationDeg());
  }
}

void Sprite::Emit(eng::DrawList& out) const {
  const Placement p = Resolve();
  if (p.alpha <= 0) return;
  const eng::Color fill = Faded(color, p.alpha);
  if (shape == Shape::Picture) {
    // The book's handle wins over pictureId when both are set.
    if (picture >= 0) {
      // Scaling the unit box by size inside the matrix passes any stretch on to the pen.
      DrawPicture(out, picture, space, layer, p.matrix * eng::Affine2::TRS({0, 0}, 0, size), fill);
    } else if (pictureId != 0) {
      const eng::Vec2 sc = p.matrix.Scale();
      out.Picture(space, layer, p.matrix.Translation(), pictureId, std::min(size.x * sc.x, size.y * sc.y), fill,
                  p.matrix.RotationDeg());
    }
    return;
  }
  const eng::Color shadow = Faded(shadowColor, p.alpha);
  if (shadow.a > 0) {
    const eng::Vec2 sc = p.matrix.Scale();
    EmitShape(out, p.matrix, {shadowOffset.x * sc.x, shadowOffset.y * sc.y}, shadow, eng::Color::Clear());
  }
  const eng::Color rim = Faded(outline, p.alpha);
  // Tested after the shadow, which is therefore drawn even when fill and outline are clear.
  if (fill.a <= 0 && rim.a <= 0) return;
  EmitShape(out, p.matrix, {0, 0}, fill, rim);
}

}  // namespace kit
