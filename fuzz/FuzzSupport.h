#pragma once
// What the fuzz targets share: a check that stops the run on a broken promise (the fuzzer keeps
// the input), a reader that takes numbers and short texts off the front of the input, the game's
// own settings, and a temporary folder per input.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>

#include <unistd.h>

#include "engine/Log.h"
#include "engine/Settings.h"

// Stops the run, naming the check, when `cond` is false.
#define FUZZ_CHECK(cond) ::fuzz::CheckAt(static_cast<bool>(cond), #cond, __FILE__, __LINE__)

namespace fuzz {

inline void CheckAt(bool ok, const char* what, const char* file, int line) {
  if (ok) return;
  std::fprintf(stderr, "%s:%d: check failed: %s\n", file, line, what);
  std::abort();
}

// Takes values off the front of the input; past its end every value is 0 (or empty).
class Bytes {
 public:
  Bytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool empty() const { return pos_ >= size_; }
  uint8_t Byte() { return pos_ < size_ ? data_[pos_++] : 0; }
  template <class T>
  T Take() {
    T v{};
    unsigned char raw[sizeof(T)] = {};
    for (size_t i = 0; i < sizeof(T); ++i) raw[i] = Byte();
    std::memcpy(&v, raw, sizeof(T));
    return v;
  }
  // An int that is often one of the values at the edges of its range.
  int Int() {
    switch (Byte() % 8) {
      case 0: return 0;
      case 1: return 1;
      case 2: return -1;
      case 3: return 2147483647;
      case 4: return -2147483647 - 1;
      case 5: return 2147483646;
      default: return Take<int32_t>();
    }
  }
  std::string_view Rest() {
    const size_t at = pos_ < size_ ? pos_ : size_;
    pos_ = size_;
    return {reinterpret_cast<const char*>(data_) + at, size_ - at};
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

// The shipped settings (the profile's key and salts, the login's cipher key), loaded once.
inline void LoadGameSettings() {
  static const bool loaded = [] {
    std::string error;
    const bool ok = eng::Settings::Load(std::string(RINGSIP_SOURCE_ASSETS) + "/settings.json", &error);
    if (!ok) {
      std::fprintf(stderr, "fuzz: cannot read the settings: %s\n", error.c_str());
      std::abort();
    }
    return ok;
  }();
  (void)loaded;
}

// A fresh, empty folder of its own for this process, emptied again by Clear().
class TempFolder {
 public:
  TempFolder() {
    path_ = std::filesystem::temp_directory_path() / ("ringsip-fuzz-" + std::to_string(::getpid()));
    Clear();
  }
  ~TempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  void Clear() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
    std::filesystem::create_directories(path_);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace fuzz
