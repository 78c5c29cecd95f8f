#pragma once
// Writing a PNG file with libpng (the program saves screenshots and its icons; it reads none).
#include <string>

namespace ringsip::sdl {

enum class PngPixels {
  Rgb,   // 3 bytes a pixel: red, green, blue
  Bgra,  // 4 bytes a pixel in memory: blue, green, red, alpha (a 0xAARRGGBB word on a little-endian machine)
};

// Saves `w` x `h` pixels, rows `rowBytes` apart from the top; false, with `error` saying why, when
// it cannot.
bool WritePng(const std::string& path, const void* pixels, int w, int h, int rowBytes, PngPixels layout,
              std::string* error);

}  // namespace ringsip::sdl
