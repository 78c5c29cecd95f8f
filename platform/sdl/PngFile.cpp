/*
 * Checks the picture's size and row stride, then has libpng's simplified API write the file in one
 * call.
 */
#include "platform/sdl/PngFile.h"

#include <png.h>

#include <cstring>

namespace ringsip::sdl {

bool WritePng(const std::string& path, const void* pixels, int w, int h, int rowBytes, PngPixels layout,
              std::string* error) {
  const int bytesPerPixel = layout == PngPixels::Rgb ? 3 : 4;
  // Rows may be padded but not overlap; a negative stride, which libpng takes as bottom-up rows,
  // is refused too.
  if (!pixels || w <= 0 || h <= 0 || rowBytes < w * bytesPerPixel) {
    if (error) *error = "the picture has no pixels";
    return false;
  }
  png_image image;
  // libpng needs every field it is not given to be zero.
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(w);
  image.height = static_cast<png_uint_32>(h);
  image.format = layout == PngPixels::Rgb ? PNG_FORMAT_RGB : PNG_FORMAT_BGRA;
  // The stride counts components, one byte each here.
  const bool ok = png_image_write_to_file(&image, path.c_str(), 0, pixels, rowBytes, nullptr) != 0;
  if (!ok && error) *error = image.message[0] ? image.message : "cannot write " + path;
  png_image_free(&image);
  return ok;
}

}  // namespace ringsip::sdl
