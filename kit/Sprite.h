#pragma once
// A picture drawn in code: a rounded rectangle, a circle (of the smaller side of `size`), or a
// picture callback that draws an icon from shapes.
//
// Picture callbacks draw into the unit square: `world` maps local (-0.5, -0.5)..(0.5, 0.5) (y down)
// onto the sprite's box on screen, so one picture serves every size. `tint` is the sprite's colour
// with its final alpha; a picture uses it for its one fill region (or multiplies its own colours'
// alpha by tint.a). Whatever space and layer the callback emits with, the commands land in the
// sprite's own space and layer.
//
// Pictures can be registered by name ("collect001") and set on a sprite by that name.
#include <functional>
#include <string>
#include <string_view>

#include "kit/Widget.h"

namespace kit {

using PictureFn = std::function<void(eng::DrawList& out, const eng::Affine2& world, eng::Color tint)>;

void RegisterPicture(std::string name, PictureFn picture);
// Null when no picture of that name is registered.
const PictureFn* FindPicture(std::string_view name);
void ClearPictures();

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
  // For Shape::Picture: the callback, or else a picture id the front end draws itself (0 = none).
  PictureFn picture;
  int pictureId = 0;

  // Sets Shape::Picture with the registered picture of that name; an unknown name keeps the current
  // picture and returns false.
  bool SetPictureName(std::string_view name);
  const std::string& pictureName() const { return pictureName_; }

  void Emit(eng::DrawList& out) const override;

 private:
  void EmitShape(eng::DrawList& out, const eng::Affine2& m, eng::Vec2 offset, eng::Color fill, eng::Color rim) const;
  std::string pictureName_;
};

}  // namespace kit
