#include "platform/sdl/SdlDevice.h"

#include <SDL.h>
#include <curl/curl.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/Draw.h"
#include "engine/Log.h"
#include "platform/common/Languages.h"

namespace ringsip::sdl {

namespace {
// An http or https link as curl's URL parser reads it.
common::WebAddress ParseWithCurl(std::string_view url) {
  common::WebAddress a;
  CURLU* u = curl_url();
  if (!u) return a;
  a.checked = true;
  const std::string text(url);
  CURLUcode rc = curl_url_set(u, CURLUPART_URL, text.c_str(), 0);
  char* user = nullptr;
  if (rc == CURLUE_NO_HOST) {
    a.hasHost = false;
  } else if (rc != CURLUE_OK) {
    a.error = curl_url_strerror(rc);
  } else {
    a.hasHost = true;
    a.hasUser = curl_url_get(u, CURLUPART_USER, &user, 0) == CURLUE_OK;
  }
  curl_free(user);
  curl_url_cleanup(u);
  return a;
}
}  // namespace

std::string WhyNotOpenable(std::string_view url) { return common::WhyNotOpenable(url, &ParseWithCurl); }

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
  std::vector<std::string> codes;
  for (SDL_Locale* l = locales; l->language; ++l) codes.emplace_back(l->language);
  SDL_free(locales);
  return common::LanguageOfLocales(codes);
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
