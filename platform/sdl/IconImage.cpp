/*
 * Recovers colour and alpha from two opaque renderings of one draw list. DrawTransparent gets both
 * from DrawOver, compares them pixel by pixel and returns colours not multiplied by alpha, which
 * SavePng passes to the PNG writer.
 */
#include "platform/sdl/IconImage.h"


#include <algorithm>
#include <cmath>

#include "platform/sdl/PngFile.h"
#include "platform/soft/SoftRaster.h"

namespace ringsip::sdl {
namespace {

std::vector<uint32_t> DrawOver(const eng::DrawList& list, int w, int h, eng::Color background) {
  soft::SoftRaster raster(w, h);
  raster.Clear(background);
  const eng::Vec2* points = list.points().data();
  for (const eng::DrawCmd& c : list.cmds()) raster.Draw(c, eng::Affine2{}, points, eng::Color::White());
  std::vector<uint32_t> out(static_cast<size_t>(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) out[static_cast<size_t>(y) * w + x] = raster.At(x, y);
  return out;
}

int Channel(uint32_t px, int shift) { return static_cast<int>((px >> shift) & 0xFF); }

}  // namespace

std::vector<uint32_t> DrawTransparent(const eng::DrawList& list, int w, int h) {
  const std::vector<uint32_t> black = DrawOver(list, w, h, eng::Color::Black());
  const std::vector<uint32_t> white = DrawOver(list, w, h, eng::Color::White());
  std::vector<uint32_t> out(black.size());
  for (size_t i = 0; i < out.size(); ++i) {
    // Over black a pixel is colour * alpha; over white that plus (1 - alpha) * 255.
    int shown = 0;
    // Each channel gives its own estimate of alpha, and the three are averaged to even out
    // rounding. With 100 over black and 227 over white in every channel, shown is 3 * 128 = 384
    // and alpha is 128.
    for (int shift : {16, 8, 0}) shown += 255 - (Channel(white[i], shift) - Channel(black[i], shift));
    const int alpha = std::clamp((shown + 1) / 3, 0, 255);
    uint32_t px = static_cast<uint32_t>(alpha) << 24;
    // An alpha of 0 would divide by zero below; such a pixel stays 0.
    if (alpha > 0)
      for (int shift : {16, 8, 0}) {
        // Undoes the multiplication by alpha: 100 at alpha 128 becomes 199.
        const int v = static_cast<int>(std::lround(Channel(black[i], shift) * 255.0 / alpha));
        px |= static_cast<uint32_t>(std::clamp(v, 0, 255)) << shift;
      }
    out[i] = px;
  }
  return out;
}

bool SavePng(const std::string& path, const std::vector<uint32_t>& argb, int w, int h, std::string* error) {
  // WritePng gets a bare pointer and cannot check the length itself.
  if (w <= 0 || h <= 0 || argb.size() != static_cast<size_t>(w) * h) {
    if (error) *error = "the picture has no pixels";
    return false;
  }
  return WritePng(path, argb.data(), w, h, w * 4, PngPixels::Bgra, error);
}

}  // namespace ringsip::sdl
