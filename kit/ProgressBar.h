#pragma once
// A bar that shows a share 0..1: a background in `backColor` and a fill in `color` (the tinted
// colour) that grows from one edge. The fill sits `padding` pixels inside the background; with a
// corner radius both are rounded, the fill's corners never more than half its length allows.
#include "kit/Widget.h"

namespace kit {

class ProgressBar : public Widget {
 public:
  enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

  ProgressBar();

  Direction direction = Direction::LeftToRight;
  eng::Color backColor = eng::Color::Hex(0x20202A, 0.5f);
  float cornerRadius = 8;
  float padding = 2;

  // Clamped to 0..1; a value that is not a number counts as 0.
  void SetValue(float v);
  float value() const { return value_; }

  void Emit(eng::DrawList& out) const override;

 private:
  float value_ = 1;
};

}  // namespace kit
