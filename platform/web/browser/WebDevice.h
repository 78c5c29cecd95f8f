#pragma once
// The page's device back end for eng::Device (js/device.js): the screen kept awake through the
// Wake Lock API, vibration through navigator.vibrate, links opened in a new tab under the same
// rules as the desktop's opener, the language from navigator.languages by the desktop's table,
// the browser's back button or gesture as the game's back key, and quitting as a page can: the
// tab closes where the browser lets it, else the player goes back to the page before the game;
// the frame loop ends the game either way (quitRequested), and a page that stays says so.
// Where the browser lacks a call, the game goes on without it.
#include <string>
#include <string_view>

#include "engine/Device.h"
#include "platform/common/Links.h"

namespace ringsip::web {

// common::WhyNotOpenable with the browser's URL parser, the one the new tab will read the link with.
std::string WhyNotOpenable(std::string_view url);

class WebDevice final : public eng::DeviceBackend {
 public:
  static constexpr int kVibrateMs = 300;

  WebDevice();
  ~WebDevice() override;
  WebDevice(const WebDevice&) = delete;
  WebDevice& operator=(const WebDevice&) = delete;

  void SetScreenNeverSleep(bool neverSleep) override;
  void Vibrate() override;
  // Only links that WhyNotOpenable lets through open; a refused one is logged with its reason.
  void OpenURL(const std::string& url) override;
  void Quit() override;
  std::string SystemLanguage() const override;

  bool quitRequested() const { return quitRequests_ > 0; }
  bool screenNeverSleep() const { return neverSleep_; }

 private:
  int quitRequests_ = 0;
  bool neverSleep_ = false;
  bool toldNoWakeLock_ = false;
};

}  // namespace ringsip::web
