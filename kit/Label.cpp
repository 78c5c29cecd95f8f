/*
 * Fits text into a label's box and draws it line by line. Layout finds the font size through one
 * shared measurer and caches the result with the inputs it was made for; the size, width and line
 * count getters and Emit all go through it first. Installing another measurer raises a shared
 * counter, which makes every label's cached layout stale without a list of labels.
 */
#include "kit/Label.h"

#include <cmath>

namespace kit {
namespace {

// A function-local static is built on first use, so a measurer can be installed even while other
// globals are still being initialised.
TextMeasure& Measurer() {
  static TextMeasure m;
  return m;
}
uint32_t measureGeneration = 0;

// Decodes one UTF-8 code point at text[i]; advances i. Invalid bytes come back as themselves.
uint32_t NextCodePoint(std::string_view text, size_t& i) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char b0 = byte(i);
  int extra = 0;
  uint32_t cp = 0;
  if (b0 < 0x80) {
    ++i;
    return b0;
  } else if ((b0 & 0xE0) == 0xC0) {
    extra = 1;
    cp = b0 & 0x1F;
  } else if ((b0 & 0xF0) == 0xE0) {
    extra = 2;
    cp = b0 & 0x0F;
  } else if ((b0 & 0xF8) == 0xF0) {
    extra = 3;
    cp = b0 & 0x07;
  } else {
    ++i;
    return b0;
  }
  // i + extra is the index of the last byte the sequence needs. A sequence cut off by the end of
  // the text gives back its first byte alone.
  if (i + extra >= text.size()) {
    ++i;
    return b0;
  }
  for (int k = 1; k <= extra; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) {
      ++i;
      return b0;
    }
    // Each following byte adds six bits: C3 A9 starts as 3 and becomes 3 * 64 + 0x29 = 233,
    // U+00E9.
    cp = (cp << 6) | (byte(i + k) & 0x3F);
  }
  i += extra + 1;
  return cp;
}

bool IsWide(uint32_t cp) {
  return (cp >= 0x1100 && cp <= 0x115F) ||   // Hangul Jamo
         (cp >= 0x2E80 && cp <= 0x303E) ||   // CJK radicals, symbols and punctuation
         (cp >= 0x3041 && cp <= 0x33FF) ||   // kana, CJK compatibility
         (cp >= 0x3400 && cp <= 0x4DBF) ||   // CJK extension A
         (cp >= 0x4E00 && cp <= 0x9FFF) ||   // CJK unified ideographs
         (cp >= 0xA000 && cp <= 0xA4CF) ||   // Yi
         (cp >= 0xAC00 && cp <= 0xD7A3) ||   // Hangul syllables
         (cp >= 0xF900 && cp <= 0xFAFF) ||   // CJK compatibility ideographs
         (cp >= 0xFE30 && cp <= 0xFE4F) ||   // CJK compatibility forms
         (cp >= 0xFF00 && cp <= 0xFF60) ||   // full-width forms
         (cp >= 0xFFE0 && cp <= 0xFFE6) ||   // full-width signs
         (cp >= 0x1F300 && cp <= 0x1FAFF) || // pictographs
         (cp >= 0x20000 && cp <= 0x3FFFD);   // CJK extensions B and later
}

bool IsZeroWidth(uint32_t cp) {
  return (cp >= 0x0300 && cp <= 0x036F) || (cp >= 0x200B && cp <= 0x200F) || cp == 0xFEFF;
}

bool NextLine(std::string_view text, size_t& pos, std::string_view& line) {
  if (pos > text.size()) return false;
  const size_t nl = text.find('\n', pos);
  const size_t end = nl == std::string_view::npos ? text.size() : nl;
  line = text.substr(pos, end - pos);
  // On the last line this puts pos one past the size, which ends the next call. So "a\n" gives "a"
  // and an empty line, matching the count of newlines plus one in Layout.
  pos = end + 1;
  return true;
}

float Widest(std::string_view text, float sizePx) {
  float widest = 0;
  size_t pos = 0;
  std::string_view line;
  while (NextLine(text, pos, line)) {
    if (line.empty()) continue;
    const float w = MeasureText(line, sizePx);
    if (!(w <= widest)) widest = w;  // a NaN width wins and never fits
  }
  return widest;
}

}  // namespace

void SetTextMeasure(TextMeasure measure) {
  Measurer() = std::move(measure);
  ++measureGeneration;
}

float MeasureText(std::string_view text, float sizePx) {
  const TextMeasure& m = Measurer();
  return m ? m(text, sizePx) : ApproxTextWidth(text, sizePx);
}

float ApproxTextWidth(std::string_view text, float sizePx) {
  float units = 0;
  size_t i = 0;
  while (i < text.size()) {
    const uint32_t cp = NextCodePoint(text, i);
    if (IsZeroWidth(cp)) continue;
    // For one narrow and one wide character at 20 px this gives (0.5 + 1) * 20 = 30.
    units += IsWide(cp) ? 1.0f : 0.5f;
  }
  return units * sizePx;
}

// ---------------- Label ----------------

void Label::SetText(std::string_view text) {
  if (text == text_) return;
  text_.assign(text.data(), text.size());
  ++revision_;
}

bool Label::dirty() const {
  // The size and spacing fields are public and can change without a call, so their values are
  // compared. Colour and alignment do not affect the fit and are left out.
  return laidRevision_ != revision_ || laidMeasure_ != measureGeneration || laidFont_ != fontSize ||
         laidW_ != size.x || laidH_ != size.y || laidSpacing_ != lineSpacing;
}

void Label::Layout() const {
  if (!dirty()) return;
  laidRevision_ = revision_;
  laidMeasure_ = measureGeneration;
  laidFont_ = fontSize;
  laidW_ = size.x;
  laidH_ = size.y;
  laidSpacing_ = lineSpacing;

  int lines = 1;
  for (char ch : text_)
    if (ch == '\n') ++lines;
  lines_ = lines;

  const float boxW = size.x, boxH = size.y;
  // Text height in font sizes: three lines at spacing 1.2 need 1 + 2 * 1.2 = 3.4, or 68 px at size
  // 20.
  const float heightUnits = 1 + (lines - 1) * (lineSpacing > 0 ? lineSpacing : 0);
  auto fits = [&](float s, float& w) {
    w = Widest(text_, s);
    // Written as a negated <= so that a NaN width counts as not fitting.
    if (boxW > 0 && !(w <= boxW)) return false;
    if (boxH > 0 && !(s * heightUnits <= boxH)) return false;
    return true;
  };

  float s = fontSize > 0 ? fontSize : 0;  // NaN counts as 0
  float w = 0;
  if (s > 0 && !fits(s, w)) {
    if (boxH > 0 && s * heightUnits > boxH) s = boxH / heightUnits;
    if (boxW > 0) {
      const float at = Widest(text_, s);
      if (at > boxW && at > 0) s = s * boxW / at;
    }
    if (s >= 1) s = std::floor(s);
    // The measurer need not be proportional (hinting, padding): step down until it says it fits.
    for (int guard = 0; s > 0 && !fits(s, w); ++guard) {
      if (guard >= 64) {
        s = 0;
        break;
      }
      // Goes to the next lower whole size, 18.5 to 18 and 18 to 17; from 1 down it halves, until
      // below a thousandth it gives up and becomes 0.
      s = s > 1 ? std::floor(s) - (std::floor(s) == s ? 1.0f : 0.0f) : s * 0.5f;
      if (s < 1e-3f) s = 0;
    }
    // A measurer with a fixed margin makes the first estimate too small: take the larger whole
    // sizes that still fit.
    if (s >= 1) {
      // The trial width goes to its own variable because fits writes it even when it fails; w must
      // stay the width of the last size that fitted.
      float wUp = 0;
      for (int up = 0; up < 16 && s + 1 <= fontSize && fits(s + 1, wUp); ++up) {
        s += 1;
        w = wUp;
      }
    }
  }
  if (s <= 0) {
    s = 0;
    w = 0;
  } else if (w == 0 && !text_.empty()) {
    w = Widest(text_, s);
  }
  fitted_ = s;
  width_ = w;
}

float Label::FittedFontSize() const {
  Layout();
  return fitted_;
}

float Label::TextWidth() const {
  Layout();
  return width_;
}

int Label::LineCount() const {
  Layout();
  return lines_;
}

void Label::Emit(eng::DrawList& out) const {
  Layout();
  if (fitted_ <= 0 || text_.empty()) return;
  const Placement p = Resolve();
  const eng::Color c = Faded(color, p.alpha);
  if (c.a <= 0) return;
  const float drawSize = fitted_ * p.matrix.Scale().y;
  if (!(drawSize > 0)) return;
  const int a = static_cast<int>(align);
  // Align is -1, 0 or 1, so a box 200 wide anchors the text at -100, 0 or 100 from its centre.
  const float x = size.x > 0 ? size.x * 0.5f * static_cast<float>(a) : 0;
  const float step = fitted_ * lineSpacing;
  const float height = fitted_ + (lines_ - 1) * step;
  // Centres the block on the origin: two lines at size 20 and spacing 1.2 are 44 high, so their
  // middles lie at -12 and 12.
  float y = -height * 0.5f + fitted_ * 0.5f;
  size_t pos = 0;
  std::string_view line;
  const std::string_view all(text_);
  while (NextLine(all, pos, line)) {
    // An empty line draws nothing but still moves y on, which keeps the gap between the lines
    // around it.
    if (!line.empty()) out.Text(space, layer, p.matrix.Apply({x, y}), line, drawSize, c, a);
    y += step;
  }
}

}  // namespace kit
