#include "kit/Sprite.h"

#include <algorithm>
#include <map>

namespace kit {
namespace {

std::map<std::string, PictureFn, std::less<>>& Pictures() {
  static std::map<std::string, PictureFn, std::less<>> pictures;
  return pictures;
}

// Pictures draw into this list first; their commands are then copied into the frame's list in the
// sprite's space and layer. It keeps its storage, like every draw list.
eng::DrawList& Scratch() {
  static eng::DrawList scratch;
  return scratch;
}
bool scratchBusy = false;

void CopyInto(const eng::DrawList& from, eng::DrawList& out, eng::DrawSpace s, int layer) {
  using K = eng::DrawCmd::Kind;
  const auto& pts = from.points();
  for (const eng::DrawCmd& c : from.cmds()) {
    switch (c.kind) {
      case K::Sector:
        out.Sector(s, layer, c.center, c.a, c.b, c.c, c.d, c.color, c.color2);
        break;
      case K::Circle:
        out.Circle(s, layer, c.center, c.a, c.color, c.color2, c.b, c.blend);
        break;
      case K::RoundRect:
        out.RoundRect(s, layer, c.center, {c.a, c.b}, c.c, c.color, c.color2, c.d, c.rotation);
        break;
      case K::Polyline:
        out.Polyline(s, layer, pts.data() + c.first, c.count, c.width, c.color);
        break;
      case K::Polygon:
        out.Polygon(s, layer, pts.data() + c.first, c.count, c.color);
        break;
      case K::Text:
        out.Text(s, layer, c.center, from.text(c), c.width, c.color, c.align);
        break;
      case K::Picture:
        out.Picture(s, layer, c.center, c.picture, c.width, c.color, c.rotation);
        break;
    }
  }
}

}  // namespace

void RegisterPicture(std::string name, PictureFn picture) { Pictures()[std::move(name)] = std::move(picture); }

const PictureFn* FindPicture(std::string_view name) {
  auto& all = Pictures();
  auto it = all.find(name);
  return it == all.end() || !it->second ? nullptr : &it->second;
}

void ClearPictures() { Pictures().clear(); }

Sprite::Sprite() { size = {100, 100}; }

bool Sprite::SetPictureName(std::string_view name) {
  const PictureFn* fn = FindPicture(name);
  if (!fn) return false;
  if (pictureName_ != name) {
    pictureName_.assign(name.data(), name.size());
    picture = *fn;
  }
  shape = Shape::Picture;
  return true;
}

void Sprite::EmitShape(eng::DrawList& out, const eng::Affine2& m, eng::Vec2 offset, eng::Color fill,
                       eng::Color rim) const {
  const eng::Vec2 sc = m.Scale();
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
    if (picture) {
      const eng::Affine2 unit = p.matrix * eng::Affine2::TRS({0, 0}, 0, size);
      if (scratchBusy) {  // a picture that draws a sprite: no second scratch, draw straight in
        picture(out, unit, fill);
        return;
      }
      eng::DrawList& scratch = Scratch();
      scratch.Clear();
      scratchBusy = true;
      picture(scratch, unit, fill);
      scratchBusy = false;
      CopyInto(scratch, out, space, layer);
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
  if (fill.a <= 0 && rim.a <= 0) return;
  EmitShape(out, p.matrix, {0, 0}, fill, rim);
}

}  // namespace kit
