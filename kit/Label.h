#pragma once
// A text label: UTF-8 text, one or more lines split at '\n', in a box that it never overflows.
//
// The box is the widget's `size`: a width of 0 means no width limit, a height of 0 no height
// limit. When the text at `fontSize` does not fit, the label draws it smaller: the largest size
// (whole pixels once shrunk) at which the text measurer says every line fits the width and all the
// lines fit the height. Text that fits at no size is not drawn.
//
// The fitted size is worked out again only when something it depends on changed (the text, the font
// size, the box, the line spacing, or the measurer), so a steady frame measures nothing. SetText
// with the text the label already shows changes nothing.
//
// Drawing: one Text command per line, anchored at the line's vertical middle; horizontally at the
// box's left edge, centre or right edge by `align` (at the object's position when there is no box
// width). Position and size follow the world transform (a panel scaled to 0.5 draws its labels at
// half size).
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "kit/Widget.h"

namespace kit {

// Width in pixels of one line of text (no '\n') at a font size in pixels. The platform installs one
// backed by the real font; the headless default is ApproxTextWidth.
using TextMeasure = std::function<float(std::string_view text, float sizePx)>;

// Installs the measurer every label uses; an empty function restores the default. Labels fit their
// text again on their next draw.
void SetTextMeasure(TextMeasure measure);
float MeasureText(std::string_view text, float sizePx);
// Counts characters: half the font size for most, the full size for wide (CJK, Hangul, full-width)
// ones, nothing for combining marks. A byte that is not valid UTF-8 counts as one narrow character.
float ApproxTextWidth(std::string_view text, float sizePx);

class Label : public Widget {
 public:
  enum class Align { Left = -1, Center = 0, Right = 1 };

  float fontSize = 24;
  float lineSpacing = 1.2f;  // distance between lines' middles, in font sizes
  Align align = Align::Center;

  void SetText(std::string_view text);
  const std::string& text() const { return text_; }
  // Changes each time the text really changes (a front end's text cache key).
  uint32_t revision() const { return revision_; }
  // Something the fitted size depends on changed since it was last worked out.
  bool dirty() const;
  // Works out the fitted size if needed.
  void Layout() const;

  // The size the text is drawn at (before the world scale), after shrink-to-fit.
  float FittedFontSize() const;
  // The widest line's width at the fitted size.
  float TextWidth() const;
  int LineCount() const;

  void Emit(eng::DrawList& out) const override;

 private:
  std::string text_;
  uint32_t revision_ = 0;
  // What the cached layout was made for.
  mutable uint32_t laidRevision_ = ~0u;
  mutable uint32_t laidMeasure_ = ~0u;
  mutable float laidFont_ = -1, laidW_ = -1, laidH_ = -1, laidSpacing_ = -1;
  // The layout.
  mutable float fitted_ = 0, width_ = 0;
  mutable int lines_ = 1;
};

}  // namespace kit
