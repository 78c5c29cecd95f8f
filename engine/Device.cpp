/*
 * Holds the installed back end in a function-local static, headless until Use swaps it, and hands
 * it to the front's calls.
 */
#include "engine/Device.h"

namespace eng {
namespace {
std::shared_ptr<DeviceBackend>& Current() {
  static std::shared_ptr<DeviceBackend> d = std::make_shared<HeadlessDevice>();
  return d;
}
}  // namespace

std::shared_ptr<DeviceBackend> Device::Use(std::shared_ptr<DeviceBackend> backend) {
  // Copied before the swap, so the caller can reinstall it later.
  auto old = Current();
  Current() = backend ? std::move(backend) : std::make_shared<HeadlessDevice>();
  return old;
}

DeviceBackend& Device::Backend() { return *Current(); }

HeadlessDevice* Device::Headless() { return dynamic_cast<HeadlessDevice*>(Current().get()); }

}  // namespace eng
