#include "art/AppIcon.h"

#include "art/Pictures.h"
#include "kit/PictureBook.h"

namespace ringsip {

void DrawAppIcon(eng::DrawList& out, float size) {
  using eng::Color;
  using eng::DrawSpace;
  const float s = size;
  const eng::Vec2 c{s / 2, s / 2};
  // The field: the backdrop's night colours, lighter towards the middle as its glow is.
  out.RoundRect(DrawSpace::Interface, 0, c, {s * 0.94f, s * 0.94f}, s * 0.2f, Color::Hex(0x1B1640));
  out.Circle(DrawSpace::Interface, 1, c, s * 0.44f, Color::Hex(0x3A2C6E, 0.7f));
  out.Circle(DrawSpace::Interface, 1, c, s * 0.36f, Color::Hex(0x4A3A8A, 0.6f));
  // The current ring, drawn in part way, and an enemy arc turning on it.
  out.Sector(DrawSpace::Interface, 2, c, s * 0.30f, s * 0.39f, 115, 310, Color::Hex(0x8C9EFF));
  out.Sector(DrawSpace::Interface, 3, c, s * 0.285f, s * 0.405f, 20, 50, Color::Hex(0xFF3B5C));
  out.Sector(DrawSpace::Interface, 3, c, s * 0.305f, s * 0.385f, 24, 42, Color::Hex(0x20202A));
  // The straw from the avatar up to the ring, and the droplet avatar.
  out.RoundRect(DrawSpace::Interface, 4, {c.x, c.y - s * 0.2f}, {s * 0.045f, s * 0.22f}, s * 0.02f,
                Color::Hex(0xE9E4FF));
  const float drop = s * 0.36f;
  kit::DrawPicture(out, kit::FindPicture(AvatarPictureName(0)), DrawSpace::Interface, 5,
                   eng::Affine2{drop, 0, 0, drop, c.x, c.y + s * 0.03f}, Color::Hex(0x8C9EFF));
}

}  // namespace ringsip
