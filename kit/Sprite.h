#pragma once
// A picture drawn in code: a rounded rectangle, a circle (of the smaller side of `size`), or a
// picture of the picture book (kit/PictureBook.h), taken by name ("collect001"), drawn into the
// sprite's box in its space and layer. The sprite's colour with its final alpha is the picture's
// tint: a white sprite shows the picture as painted.
#include <string>
#include <string_view>

#include "kit/Widget.h"

namespace kit {

class Sprite : public Widget {
 public:
  enum class Shape { RoundRect, Circle, Picture };

  Sprite();

  Shape shape = Shape::RoundRect;
  float cornerRadius = 0;
  eng::Color outline = eng::Color::Clear();
  float outlineWidth = 0;
  // A soft drop shadow: the same shape, offset, drawn first (transparent = none).
  eng::Color shadowColor = eng::Color::Clear();
  eng::Vec2 shadowOffset{0, 8};
  // For Shape::Picture: the picture book's handle (-1 = none), or else a picture id the front end
  // draws itself (0 = none).
  int picture = -1;
  int pictureId = 0;

  // Sets Shape::Picture with the book's picture of that name; a name not in the book keeps the
  // current picture and returns false.
  bool SetPictureName(std::string_view name);
  // The book's name of the picture shown ("" for none).
  const std::string& pictureName() const;

  void Emit(eng::DrawList& out) const override;

 private:
  void EmitShape(eng::DrawList& out, const eng::Affine2& m, eng::Vec2 offset, eng::Color fill, eng::Color rim) const;
};

}  // namespace kit
