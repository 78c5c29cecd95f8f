/*
 * Carries the game's device calls over to the page's ringsip_device functions, which the
 * constructor opens and the destructor closes. A link goes through common::WhyNotOpenable first,
 * with ParseInBrowser as its parser, and only an empty reason lets it reach a new tab.
 */
#include "platform/web/browser/WebDevice.h"

#include <cstdlib>
#include <vector>

#include "engine/Log.h"
#include "platform/common/Languages.h"

extern "C" {
void ringsip_device_open();
void ringsip_device_close();
char* ringsip_device_languages();
int ringsip_device_parse_url(const char* url, char* err, int errSize);
void ringsip_device_open_tab(const char* url);
int ringsip_device_vibrate(int ms);
int ringsip_device_has_wake_lock();
void ringsip_device_keep_awake(int on);
void ringsip_device_quit();
}

namespace ringsip::web {

namespace {
common::WebAddress ParseInBrowser(std::string_view url) {
  common::WebAddress a;
  // Copied because a string_view need not end in the zero byte that the C call reads up to.
  const std::string text(url);
  char err[160] = {};
  const int r = ringsip_device_parse_url(text.c_str(), err, sizeof err);
  // Below 0 there is no verdict and checked stays false; 0 is a refusal with its reason in err;
  // above 0 the bits tell the parts, so 6 sets both hasHost and hasUser.
  if (r < 0) return a;
  a.checked = true;
  if (r == 0) {
    a.error = err[0] ? err : "not a URL";
    return a;
  }
  a.hasHost = (r & 2) != 0;
  a.hasUser = (r & 4) != 0;
  return a;
}
}  // namespace

std::string WhyNotOpenable(std::string_view url) { return common::WhyNotOpenable(url, &ParseInBrowser); }

WebDevice::WebDevice() { ringsip_device_open(); }

WebDevice::~WebDevice() { ringsip_device_close(); }

void WebDevice::SetScreenNeverSleep(bool neverSleep) {
  neverSleep_ = neverSleep;
  // Logged once per device, however often the setting changes; the page is told the wish either
  // way.
  if (neverSleep && !toldNoWakeLock_ && !ringsip_device_has_wake_lock()) {
    toldNoWakeLock_ = true;
    eng::Log::Info("ringsip: this browser cannot keep the screen awake; it may dim during play");
  }
  ringsip_device_keep_awake(neverSleep ? 1 : 0);
}

void WebDevice::Vibrate() { ringsip_device_vibrate(kVibrateMs); }

void WebDevice::OpenURL(const std::string& url) {
  // The reason, never the link: a refused one may be long or hold line breaks.
  if (std::string why = WhyNotOpenable(url); !why.empty()) {
    eng::Log::Warning("ringsip: not opening a link: it " + why);
    return;
  }
  ringsip_device_open_tab(url.c_str());
}

void WebDevice::Quit() {
  ++quitRequests_;
  ringsip_device_quit();
}

std::string WebDevice::SystemLanguage() const {
  char* list = ringsip_device_languages();
  std::vector<std::string> codes;
  if (list) {
    std::string_view all(list);
    size_t start = 0;
    // Empty pieces are skipped. For "en,de" start goes 0, 3, 6 and the loop ends, as 6 is past the
    // size of 5.
    while (start <= all.size()) {
      size_t comma = all.find(',', start);
      if (comma == std::string_view::npos) comma = all.size();
      if (comma > start) codes.emplace_back(all.substr(start, comma - start));
      start = comma + 1;
    }
    // Freed only after the loop, since the view looks into this memory; codes holds copies.
    std::free(list);
  }
  return common::LanguageOfLocales(codes);
}

}  // namespace ringsip::web
