#pragma once
// The device the game runs on: screen sleep, vibration, opening a link, quitting and the system
// language. Game code calls the static `Device` front; a platform installs its own back end with
// `Device::Use`. Without one, a headless back end records every call (tests read it back).
#include <memory>
#include <string>
#include <vector>

namespace eng {

class DeviceBackend {
 public:
  virtual ~DeviceBackend() = default;
  // true: the screen never dims or locks while the game runs; false: the system default.
  virtual void SetScreenNeverSleep(bool neverSleep) = 0;
  virtual void Vibrate() = 0;
  virtual void OpenURL(const std::string& url) = 0;
  // Asks the program to end; the frame loop finishes the current frame first.
  virtual void Quit() = 0;
  // The system language by its English name ("Korean", "English", "ChineseSimplified"...).
  virtual std::string SystemLanguage() const = 0;
};

// Records calls instead of acting on them.
class HeadlessDevice final : public DeviceBackend {
 public:
  void SetScreenNeverSleep(bool neverSleep) override {
    screenNeverSleep = neverSleep;
    ++screenSleepCalls;
  }
  void Vibrate() override { ++vibrations; }
  void OpenURL(const std::string& url) override { openedUrls.push_back(url); }
  void Quit() override { ++quitRequests; }
  std::string SystemLanguage() const override { return language; }

  bool screenNeverSleep = false;
  int screenSleepCalls = 0;
  int vibrations = 0;
  int quitRequests = 0;
  std::vector<std::string> openedUrls;
  std::string language = "English";
};

class Device {
 public:
  // Installs the back end for the program; returns the previous one. nullptr restores a fresh
  // headless back end.
  static std::shared_ptr<DeviceBackend> Use(std::shared_ptr<DeviceBackend> backend);
  static DeviceBackend& Backend();
  // The back end when it is the headless one, else nullptr.
  static HeadlessDevice* Headless();

  static void SetScreenNeverSleep(bool neverSleep) { Backend().SetScreenNeverSleep(neverSleep); }
  static void Vibrate() { Backend().Vibrate(); }
  static void OpenURL(const std::string& url) { Backend().OpenURL(url); }
  static void Quit() { Backend().Quit(); }
  static std::string SystemLanguage() { return Backend().SystemLanguage(); }
};

}  // namespace eng
