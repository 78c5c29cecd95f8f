#pragma once
// Floating-point <charconv> for a standard library that lacks it (emscripten's libc++): the
// shortest text that reads back as the same value, written as std::to_chars writes it (fixed or
// scientific, whichever is shorter, fixed on a tie), and reading as std::from_chars reads the
// general format (no leading '+' or space, no "0x"). The C library's exactly rounded printf and
// strtod do the digits.
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>

namespace ringsip::web {

template <class Real>
Real ReadReal(const char* text, char** end) {
  if constexpr (sizeof(Real) == sizeof(float)) return std::strtof(text, end);
  else return std::strtod(text, end);
}

template <class Real>
std::to_chars_result ShortestToChars(char* first, char* last, Real value) {
  constexpr int kMaxDigits = sizeof(Real) == sizeof(float) ? 9 : 17;
  std::string out;
  if (value != value) {
    out = std::signbit(value) ? "-nan" : "nan";
  } else if (value == Real(1) / Real(0) || value == -Real(1) / Real(0)) {
    out = value < 0 ? "-inf" : "inf";
  } else if (value == 0) {
    out = std::signbit(value) ? "-0" : "0";
  } else {
    // The fewest significant digits that read back as the value; printf rounds exactly, so at
    // that count they are also the closest.
    char sci[64];
    for (int digits = 1; digits <= kMaxDigits; ++digits) {
      std::snprintf(sci, sizeof sci, "%.*e", digits - 1, static_cast<double>(value));
      if (ReadReal<Real>(sci, nullptr) == value) break;
    }
    // sci is "-d.ddde[+-]xx": its digits and decimal exponent.
    const bool negative = sci[0] == '-';
    const char* p = sci + (negative ? 1 : 0);
    std::string digits;
    for (; *p && *p != 'e'; ++p)
      if (*p != '.') digits.push_back(*p);
    const int exponent = std::atoi(p + 1);
    const int n = static_cast<int>(digits.size());
    // Scientific: d[.ddd]e±XX, at least two exponent digits.
    std::string scientific = digits.substr(0, 1);
    if (n > 1) scientific += "." + digits.substr(1);
    char exp[16];
    std::snprintf(exp, sizeof exp, "e%c%02d", exponent < 0 ? '-' : '+', exponent < 0 ? -exponent : exponent);
    scientific += exp;
    // Fixed: the same digits with the point in place, zeros where needed.
    // A value that large is a whole number, which the fixed form writes out exactly.
    std::string fixed;
    if (exponent >= n - 1) {
      char whole[400];
      std::snprintf(whole, sizeof whole, "%.0f", std::fabs(static_cast<double>(value)));
      fixed = whole;
    } else if (exponent >= 0) {
      fixed = digits.substr(0, static_cast<size_t>(exponent + 1)) + "." + digits.substr(static_cast<size_t>(exponent + 1));
    } else {
      fixed = "0." + std::string(static_cast<size_t>(-exponent - 1), '0') + digits;
    }
    out = (negative ? "-" : "") + (scientific.size() < fixed.size() ? scientific : fixed);
  }
  if (static_cast<size_t>(last - first) < out.size()) return {last, std::errc::value_too_large};
  std::memcpy(first, out.data(), out.size());
  return {first + out.size(), std::errc()};
}

template <class Real>
std::from_chars_result GeneralFromChars(const char* first, const char* last, Real& value) {
  // The longest prefix that has the general format's shape: [-]digits[.digits][e[±]digits], or
  // inf, infinity, nan.
  const char* p = first;
  if (p < last && *p == '-') ++p;
  const char* body = p;
  auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
  auto lower = [](char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); };
  auto startsWithWord = [&](const char* at, const char* word) {
    for (; *word; ++word, ++at)
      if (at >= last || lower(*at) != *word) return false;
    return true;
  };
  const char* end = nullptr;
  if (startsWithWord(body, "inf")) {
    end = body + (startsWithWord(body, "infinity") ? 8 : 3);
  } else if (startsWithWord(body, "nan")) {
    end = body + 3;
  } else {
    const char* q = body;
    bool any = false;
    while (q < last && isDigit(*q)) ++q, any = true;
    if (q < last && *q == '.') {
      ++q;
      while (q < last && isDigit(*q)) ++q, any = true;
    }
    if (!any) return {first, std::errc::invalid_argument};
    if (q < last && (*q == 'e' || *q == 'E')) {
      const char* e = q + 1;
      if (e < last && (*e == '+' || *e == '-')) ++e;
      if (e < last && isDigit(*e)) {
        while (e < last && isDigit(*e)) ++e;
        q = e;
      }
    }
    end = q;
  }
  const std::string text(first, end);
  const Real v = ReadReal<Real>(text.c_str(), nullptr);
  // Out of range: a number that overflows to infinity or underflows to zero (the value is left
  // as it was); a subnormal result is kept.
  bool nonzero = false;
  for (const char* q = body; q < end && *q != 'e' && *q != 'E'; ++q) nonzero |= *q >= '1' && *q <= '9';
  const bool word = end > body && !isDigit(*body) && *body != '.';
  if (!word && (std::isinf(v) || (v == 0 && nonzero))) return {end, std::errc::result_out_of_range};
  value = v;
  return {end, std::errc()};
}

}  // namespace ringsip::web
