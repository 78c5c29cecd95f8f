#pragma once
// The two faces every front end draws text in: the text face for everything ("WenQuanYi Micro
// Hei": Latin, Cyrillic, CJK and Hangul), and for strings made only of digits and number
// punctuation a face whose digits have equal widths ("DejaVu Sans"), so count-ups do not wobble.
#include <string_view>

namespace ringsip::common {

inline constexpr int kTextFace = 0;
inline constexpr int kDigitFace = 1;

// Whether `text` takes the digit face: at least one digit, and otherwise only spaces, line breaks
// and + - . , : / %.
inline bool IsNumberText(std::string_view text) {
  bool digit = false;
  for (char ch : text) {
    if (ch >= '0' && ch <= '9') {
      digit = true;
      continue;
    }
    if (ch != ' ' && ch != '+' && ch != '-' && ch != '.' && ch != ',' && ch != ':' && ch != '/' && ch != '%' &&
        ch != '\n')
      return false;
  }
  return digit;
}

}  // namespace ringsip::common
