#include "platform/sdl/SdlDevice.h"

#include <SDL.h>

#include <cctype>
#include <cmath>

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

// The schemes the system's opener may get: web pages and the platform store's page of a game.
constexpr const char* kOpenableSchemes[] = {"https://", "http://", "market://"};

bool StartsWithScheme(std::string_view url, std::string_view scheme) {
  if (url.size() <= scheme.size()) return false;
  for (size_t i = 0; i < scheme.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(url[i])) != scheme[i]) return false;
  return true;
}
}  // namespace

bool IsOpenableLink(std::string_view url) {
  // Spaces and control characters have no place in a link; refusing them keeps the opener from
  // reading a second argument or a line break into it.
  for (char ch : url)
    if (static_cast<unsigned char>(ch) <= 0x20 || ch == 0x7f) return false;
  for (const char* scheme : kOpenableSchemes)
    if (StartsWithScheme(url, scheme)) return true;
  return false;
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
  if (!IsOpenableLink(url)) {
    eng::Log::Warning("ringsip: not opening a link that is not http, https or market");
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
