#pragma once
// Where the CPU drawing path gets its text from: a small interface that a font library (the
// desktop's text cache on SDL2_ttf) or a browser's canvas text implements, and the one layout of
// lines that every front end shares, so that a text lands on the same pixels whoever draws its
// glyphs.
//
// A text is one or more lines ("\n" splits them; a "\r" before it is dropped). All its lines are
// drawn in one face, chosen for the whole text (a count-up can take a face with equal digits).
// The block's lines are `lineSkip` apart and the block is centred on the anchor's y; each line is
// put left of, centred on or right of the anchor's x. Unturned, a line's box starts on a whole
// output pixel, so glyphs stay as sharp as they were rasterised.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string_view>

#include "engine/Math.h"

namespace ringsip::soft {

// One line as 8-bit coverage (white text's alpha), `w` x `h` pixels, rows `pitch` bytes apart.
struct LineCoverage {
  const uint8_t* alpha = nullptr;
  int w = 0, h = 0, pitch = 0;
  bool empty() const { return !alpha || w <= 0 || h <= 0; }
};

// The face a text is drawn in at a pixel size, and its lines' spacing in pixels.
struct TextFace {
  int face = 0;         // the source's own number for it, handed back to Width and Cover
  float lineSkip = 0;   // from one line's top to the next one's
  float height = 0;     // of one line
};

class TextSource {
 public:
  // The face for `text` (all of its lines) at `px` pixels to the em; false without a usable font.
  virtual bool PickFace(std::string_view text, int px, TextFace& out) = 0;
  // The advance of one line in `face` at `px`, in pixels (what layout fits).
  virtual float Width(std::string_view line, int px, int face) = 0;
  // The coverage of one line in `face` at `px`; empty when it shows nothing. The bytes stay valid
  // until the next call.
  virtual LineCoverage Cover(std::string_view line, int px, int face) = 0;

 protected:
  ~TextSource() = default;
};

// Calls fn(index, line) for each line of `text`, empty ones included.
template <class Fn>
void ForEachLine(std::string_view text, Fn&& fn) {
  size_t start = 0;
  int line = 0;
  while (true) {
    const size_t nl = text.find('\n', start);
    std::string_view part = text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
    if (!part.empty() && part.back() == '\r') part.remove_suffix(1);
    fn(line++, part);
    if (nl == std::string_view::npos) break;
    start = nl + 1;
  }
}

inline int LineCount(std::string_view text) {
  return 1 + static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

// The pixel size a text of `sizePx` units is rasterised at, `scale` pixels to the unit.
inline int TextPixels(float sizePx, float scale) { return std::max(1, static_cast<int>(std::lround(sizePx * scale))); }

// Lays the lines of `text` out around `anchor` (units; `scale` pixels to the unit; `face` measured
// in pixels): for each non-empty line, `get(line)` gives its rasterised form (null, or something
// with `w` and `h` in pixels), and fn(form, topLeft, size, pivot) is called with the box it lands
// in (units) and the anchor relative to the box's corner. True when any fn returned true.
template <class Get, class Fn>
bool LayOutLines(std::string_view text, const TextFace& face, float scale, eng::Vec2 anchor, int align,
                 bool straight, Get&& get, Fn&& fn) {
  const float inv = 1.0f / scale;
  const float skip = face.lineSkip * inv;
  const float height = face.height * inv;
  const int lines = LineCount(text);
  const float top = -((lines - 1) * skip + height) * 0.5f;
  bool drew = false;
  ForEachLine(text, [&](int i, std::string_view line) {
    if (line.empty()) return;
    auto* form = get(line);
    if (!form) return;
    const float w = form->w * inv, h = form->h * inv;
    const float ox = align < 0 ? 0 : (align > 0 ? -w : -w * 0.5f);
    const float oy = top + i * skip;
    eng::Vec2 corner{anchor.x + ox, anchor.y + oy};
    if (straight) {
      corner.x = std::round(corner.x * scale) * inv;
      corner.y = std::round(corner.y * scale) * inv;
    }
    if (fn(*form, corner, eng::Vec2{w, h}, eng::Vec2{-ox, -oy})) drew = true;
  });
  return drew;
}

// The width of the widest line and the height of the block of `text` at `sizePx` pixels; false
// (and nothing measured) without a font.
inline bool MeasureText(TextSource& source, std::string_view text, float sizePx, eng::Vec2& out) {
  if (sizePx <= 0) {
    out = {0, 0};
    return true;
  }
  const int px = TextPixels(sizePx, 1);
  TextFace face;
  if (!source.PickFace(text, px, face)) return false;
  float widest = 0;
  ForEachLine(text, [&](int, std::string_view line) {
    if (!line.empty()) widest = std::max(widest, source.Width(line, px, face.face));
  });
  out = {widest, (LineCount(text) - 1) * face.lineSkip + face.height};
  return true;
}

// The measure without a font: a fixed share of the size per character and per line.
inline eng::Vec2 EstimateText(std::string_view text, float sizePx) {
  if (sizePx <= 0) return {0, 0};
  int widest = 0;
  ForEachLine(text, [&](int, std::string_view line) {
    int n = 0;
    for (unsigned char ch : line) n += (ch & 0xC0) != 0x80;
    widest = std::max(widest, n);
  });
  return {widest * sizePx * 0.55f, LineCount(text) * sizePx * 1.2f};
}

}  // namespace ringsip::soft
