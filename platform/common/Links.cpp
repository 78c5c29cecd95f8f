#include "platform/common/Links.h"

#include <cctype>
#include <cstring>
#include <string>

namespace ringsip::common {

namespace {
// Decodes the UTF-8 character at `s[i]` and moves `i` past it; false for bytes that are not UTF-8
// (a stray continuation byte, a sequence cut short, an overlong form, a surrogate, beyond U+10FFFF).
bool NextCodePoint(std::string_view s, size_t& i, char32_t& cp) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char b0 = byte(i);
  size_t len;
  char32_t min;
  if (b0 < 0x80) {
    cp = b0;
    ++i;
    return true;
  } else if ((b0 & 0xe0) == 0xc0) {
    len = 2, cp = b0 & 0x1f, min = 0x80;
  } else if ((b0 & 0xf0) == 0xe0) {
    len = 3, cp = b0 & 0x0f, min = 0x800;
  } else if ((b0 & 0xf8) == 0xf0) {
    len = 4, cp = b0 & 0x07, min = 0x10000;
  } else {
    return false;
  }
  if (i + len > s.size()) return false;
  for (size_t k = 1; k < len; ++k) {
    if ((byte(i + k) & 0xc0) != 0x80) return false;
    cp = (cp << 6) | (byte(i + k) & 0x3f);
  }
  if (cp < min || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) return false;
  i += len;
  return true;
}

// Every space separator of Unicode.
bool IsSpace(char32_t c) {
  return c == 0x20 || c == 0xa0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200a) || c == 0x202f || c == 0x205f ||
         c == 0x3000;
}

bool IsLineBreak(char32_t c) { return c == '\n' || c == '\r' || c == 0x2028 || c == 0x2029; }

// Control characters (C0, DEL, C1) and the formatting characters that do not show: they could hide
// or reorder a part of a link (a right-to-left override turns "gpj.exe" round).
bool IsControlOrInvisible(char32_t c) {
  return c < 0x20 || (c >= 0x7f && c <= 0x9f) || c == 0xad || c == 0x61c || c == 0x180e ||
         (c >= 0x200b && c <= 0x200f) || (c >= 0x202a && c <= 0x202e) || (c >= 0x2060 && c <= 0x206f) ||
         c == 0xfeff || (c >= 0xfff9 && c <= 0xfffb);
}

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
  return true;
}

// An Android application id: two or more dot-separated names of letters, digits and '_', each
// starting with a letter.
bool IsPackageName(std::string_view id) {
  int names = 0;
  size_t i = 0;
  while (i <= id.size()) {
    size_t end = id.find('.', i);
    if (end == std::string_view::npos) end = id.size();
    std::string_view name = id.substr(i, end - i);
    if (name.empty() || !std::isalpha(static_cast<unsigned char>(name[0]))) return false;
    for (char ch : name)
      if (!std::isalnum(static_cast<unsigned char>(ch)) && ch != '_') return false;
    ++names;
    i = end + 1;
  }
  return names >= 2;
}

// The store page of a game: market://details?id=PACKAGE, then only &-parameters of plain URL
// characters.
std::string WhyNotStorePage(std::string_view url) {
  constexpr std::string_view kPage = "market://details?id=";
  const std::string refusal = "is not a store page link (market://details?id=PACKAGE)";
  if (!StartsWithNoCase(url, kPage)) return refusal;
  std::string_view rest = url.substr(kPage.size());
  size_t amp = rest.find('&');
  if (!IsPackageName(rest.substr(0, amp))) return refusal;
  if (amp != std::string_view::npos)
    for (char ch : rest.substr(amp))
      if (!std::isalnum(static_cast<unsigned char>(ch)) && !std::strchr("&=-._~%+", ch)) return refusal;
  return "";
}

// An http or https link: "//", a host and a well-formed rest, as the platform's URL parser reads
// them.
std::string WhyNotWebPage(std::string_view url, size_t schemeEnd, WebAddressParser parse) {
  if (url.substr(schemeEnd + 1, 2) != "//") return "has no host";
  const WebAddress a = parse(url);
  if (!a.checked) return "could not be checked";
  if (!a.error.empty()) return "is not a valid web address (" + a.error + ")";
  if (!a.hasHost) return "has no host";
  // "https://store.example@elsewhere/" goes to elsewhere.
  if (a.hasUser) return "has a user name before the host";
  return "";
}
}  // namespace

std::string WhyNotOpenable(std::string_view url, WebAddressParser parse) {
  if (url.empty()) return "is empty";
  if (url.size() > kMaxLinkBytes) return "is longer than " + std::to_string(kMaxLinkBytes) + " bytes";
  // Spaces, line breaks and control characters have no place in a link; refusing them keeps the
  // opener from reading a second argument or a line break into it.
  for (size_t i = 0; i < url.size();) {
    char32_t c;
    if (!NextCodePoint(url, i, c)) return "is not valid UTF-8";
    if (IsSpace(c)) return "contains a space";
    if (IsLineBreak(c)) return "contains a line break";
    if (IsControlOrInvisible(c)) return "contains a control character";
  }
  // The scheme: a letter, then letters, digits, '+', '-' or '.', up to the first ':'.
  size_t colon = url.find(':');
  std::string scheme;
  bool schemeOk = colon != std::string_view::npos && colon > 0 && std::isalpha(static_cast<unsigned char>(url[0]));
  for (size_t i = 0; schemeOk && i < colon; ++i) {
    const char ch = url[i];
    schemeOk = std::isalnum(static_cast<unsigned char>(ch)) || ch == '+' || ch == '-' || ch == '.';
    scheme.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(ch))));
  }
  if (!schemeOk) return "is not http, https or market";
  if (scheme == "http" || scheme == "https") return WhyNotWebPage(url, colon, parse);
  if (scheme == "market") return WhyNotStorePage(url);
  return "is not http, https or market";
}

}  // namespace ringsip::common
