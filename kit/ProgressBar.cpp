/*
 * Draws a bar as up to two rounded boxes, the background and then the fill over it, both placed by
 * the widget's resolved matrix. The stored value sets the fill's length along the chosen
 * direction, and the fill is laid out in local pixels before being mapped.
 */
#include "kit/ProgressBar.h"

#include <algorithm>

namespace kit {

ProgressBar::ProgressBar() {
  size = {200, 16};
  color = eng::Color::Hex(0x3DDCFF);
}

// NaN fails the first comparison and so ends as 0; std::clamp would let it through.
void ProgressBar::SetValue(float v) { value_ = v > 0 ? (v < 1 ? v : 1.0f) : 0.0f; }

void ProgressBar::Emit(eng::DrawList& out) const {
  const Placement p = Resolve();
  if (p.alpha <= 0) return;
  const eng::Vec2 sc = p.matrix.Scale();
  const float k = std::min(sc.x, sc.y);
  const float rot = p.matrix.RotationDeg();
  const eng::Color back = Faded(backColor, p.alpha);
  if (back.a > 0)
    out.RoundRect(space, layer, p.matrix.Translation(), {size.x * sc.x, size.y * sc.y}, cornerRadius * k, back,
                  eng::Color::Clear(), 0, rot);

  const eng::Color fill = Faded(color, p.alpha);
  if (value_ <= 0 || fill.a <= 0) return;
  const float innerW = std::max(0.0f, size.x - 2 * padding), innerH = std::max(0.0f, size.y - 2 * padding);
  const bool horizontal = direction == Direction::LeftToRight || direction == Direction::RightToLeft;
  const float full = horizontal ? innerW : innerH;
  const float len = full * value_;
  if (len <= 0) return;
  // Centre of the fill in local pixels: it starts at the edge the direction names.
  eng::Vec2 centre{0, 0}, fillSize{innerW, innerH};
  // Half the unfilled length. At width 200, padding 2 and value 0.25, full is 196 and len 49, so
  // the shift is 73.5 and a left-to-right fill covers -98 to -49.
  const float shift = 0.5f * (full - len);
  switch (direction) {
    case Direction::LeftToRight: centre.x = -shift; fillSize.x = len; break;
    case Direction::RightToLeft: centre.x = shift; fillSize.x = len; break;
    case Direction::TopToBottom: centre.y = -shift; fillSize.y = len; break;   // y points down
    case Direction::BottomToTop: centre.y = shift; fillSize.y = len; break;
  }
  const float radius = std::min(std::max(0.0f, cornerRadius - padding), 0.5f * std::min(fillSize.x, fillSize.y));
  out.RoundRect(space, layer, p.matrix.Apply(centre), {fillSize.x * sc.x, fillSize.y * sc.y}, radius * k, fill,
                eng::Color::Clear(), 0, rot);
}

}  // namespace kit
