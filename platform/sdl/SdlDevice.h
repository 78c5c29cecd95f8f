#pragma once
// The desktop's device back end for eng::Device: screen saver off while the game runs, a short
// shake of the world camera in place of vibration, links opened with the system's opener, a quit
// flag the frame loop reads, and the system language from the preferred locales.
#include <string>
#include <string_view>

#include "engine/Device.h"
#include "engine/Math.h"
#include "platform/common/Languages.h"
#include "platform/common/Links.h"

namespace ringsip::sdl {

using common::LanguageNameOf;
using common::kMaxLinkBytes;

// common::WhyNotOpenable with curl's URL parser, the one the desktop's opener agrees with.
std::string WhyNotOpenable(std::string_view url);

class SdlDevice final : public eng::DeviceBackend {
 public:
  static constexpr float kShakeSeconds = 0.3f;
  static constexpr float kShakePixels = 10.0f;

  void SetScreenNeverSleep(bool neverSleep) override;
  // The desktop cannot vibrate: the world camera shakes briefly instead.
  void Vibrate() override;
  // Only links that WhyNotOpenable lets through are handed to the system's opener; a refused one
  // is logged with its reason.
  void OpenURL(const std::string& url) override;
  void Quit() override { quit_ = true; }
  std::string SystemLanguage() const override;

  // Moves the shake on by `dt` real seconds and writes it to Camera::Main(); once per frame.
  void Update(float dt);
  // The shake offset (pixels) at `t` seconds into a shake; zero from kShakeSeconds on.
  static eng::Vec2 ShakeAt(float t);

  bool quitRequested() const { return quit_; }
  bool shaking() const { return shakeT_ >= 0; }
  bool screenNeverSleep() const { return neverSleep_; }

 private:
  bool quit_ = false;
  bool neverSleep_ = false;
  float shakeT_ = -1;  // seconds into the current shake; negative when still
};

}  // namespace ringsip::sdl
