#include "platform/sdl/SdlDevice.h"

#include <SDL.h>
#include <curl/curl.h>

#include <cctype>
#include <cmath>
#include <cstring>
#include <string>

#include "engine/Draw.h"
#include "engine/Log.h"

namespace ringsip::sdl {

namespace {
struct LanguageName {
  const char* code;
  const char* name;
};
// ISO 639-1 codes and the names the game's language table expects.
constexpr LanguageName kLanguages[] = {
    {"af", "Afrikaans"}, {"ar", "Arabic"},     {"eu", "Basque"},       {"be", "Belarusian"}, {"bg", "Bulgarian"},
    {"ca", "Catalan"},   {"zh", "Chinese"},    {"cs", "Czech"},        {"da", "Danish"},     {"nl", "Dutch"},
    {"en", "English"},   {"et", "Estonian"},   {"fo", "Faroese"},      {"fi", "Finnish"},    {"fr", "French"},
    {"de", "German"},    {"el", "Greek"},      {"he", "Hebrew"},       {"hi", "Hindi"},      {"hu", "Hungarian"},
    {"is", "Icelandic"}, {"id", "Indonesian"}, {"it", "Italian"},      {"ja", "Japanese"},   {"ko", "Korean"},
    {"lv", "Latvian"},   {"lt", "Lithuanian"}, {"nb", "Norwegian"},    {"nn", "Norwegian"},  {"no", "Norwegian"},
    {"pl", "Polish"},    {"pt", "Portuguese"}, {"ro", "Romanian"},     {"ru", "Russian"},    {"sr", "SerboCroatian"},
    {"hr", "SerboCroatian"}, {"sk", "Slovak"}, {"sl", "Slovenian"},    {"es", "Spanish"},    {"sv", "Swedish"},
    {"th", "Thai"},      {"tr", "Turkish"},    {"uk", "Ukrainian"},    {"vi", "Vietnamese"},
};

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

// An http or https link: "//", a host and a well-formed rest, as curl's URL parser reads them.
std::string WhyNotWebPage(std::string_view url, size_t schemeEnd) {
  if (url.substr(schemeEnd + 1, 2) != "//") return "has no host";
  CURLU* u = curl_url();
  if (!u) return "could not be checked";
  const std::string text(url);
  std::string why;
  CURLUcode rc = curl_url_set(u, CURLUPART_URL, text.c_str(), 0);
  char* user = nullptr;
  if (rc == CURLUE_NO_HOST) {
    why = "has no host";
  } else if (rc != CURLUE_OK) {
    why = std::string("is not a valid web address (") + curl_url_strerror(rc) + ")";
  } else if (curl_url_get(u, CURLUPART_USER, &user, 0) == CURLUE_OK) {
    // "https://store.example@elsewhere/" goes to elsewhere.
    why = "has a user name before the host";
  }
  curl_free(user);
  curl_url_cleanup(u);
  return why;
}
}  // namespace

std::string WhyNotOpenable(std::string_view url) {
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
  if (scheme == "http" || scheme == "https") return WhyNotWebPage(url, colon);
  if (scheme == "market") return WhyNotStorePage(url);
  return "is not http, https or market";
}

std::string LanguageNameOf(std::string_view code) {
  std::string lang;
  for (char ch : code) {
    if (!std::isalpha(static_cast<unsigned char>(ch))) break;
    lang.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(ch))));
  }
  for (const LanguageName& l : kLanguages)
    if (lang == l.code) return l.name;
  return "Unknown";
}

void SdlDevice::SetScreenNeverSleep(bool neverSleep) {
  neverSleep_ = neverSleep;
  if (neverSleep)
    SDL_DisableScreenSaver();
  else
    SDL_EnableScreenSaver();
}

void SdlDevice::Vibrate() { shakeT_ = 0; }

void SdlDevice::OpenURL(const std::string& url) {
  // The reason, never the link: a refused one may be long or hold line breaks.
  if (std::string why = WhyNotOpenable(url); !why.empty()) {
    eng::Log::Warning("ringsip: not opening a link: it " + why);
    return;
  }
  // SDL hands the link to the system's opener (xdg-open on Linux) as one argument, with no shell
  // between; what the opener does with it is not reported back.
  if (SDL_OpenURL(url.c_str()) != 0) eng::Log::Warning(std::string("ringsip: cannot open a link: ") + SDL_GetError());
}

std::string SdlDevice::SystemLanguage() const {
  SDL_Locale* locales = SDL_GetPreferredLocales();
  if (!locales) return "English";
  std::string first;
  std::string found;
  for (SDL_Locale* l = locales; l->language; ++l) {
    std::string name = LanguageNameOf(l->language);
    if (first.empty()) first = name;
    if (name != "Unknown") {
      found = name;
      break;
    }
  }
  SDL_free(locales);
  if (!found.empty()) return found;
  return first.empty() ? "English" : first;
}

eng::Vec2 SdlDevice::ShakeAt(float t) {
  if (t < 0 || t >= kShakeSeconds) return {};
  float fade = 1 - t / kShakeSeconds;
  float amp = kShakePixels * fade * fade;
  // Two unrelated frequencies so the view wobbles rather than sliding along one line.
  return {amp * std::sin(2 * eng::kPi * 29.0f * t), amp * std::cos(2 * eng::kPi * 23.0f * t) * 0.6f};
}

void SdlDevice::Update(float dt) {
  if (shakeT_ < 0) return;
  shakeT_ += dt;
  eng::Vec2 offset = ShakeAt(shakeT_);
  if (shakeT_ >= kShakeSeconds) shakeT_ = -1;
  if (eng::Camera* cam = eng::Camera::Main()) cam->shake = offset;
}

}  // namespace ringsip::sdl
