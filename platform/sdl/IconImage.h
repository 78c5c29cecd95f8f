#pragma once
// Pictures with a transparent background made by the CPU rasteriser, and PNG files of them (the
// program's icons). The rasteriser draws opaque pixels only, so the list is drawn twice, over black
// and over white: where a pixel's shapes cover it fully the two agree, where nothing covers it
// they differ by everything, and the difference in between is its transparency. Exact for shapes
// blended over what is under them (not for additive ones).
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Draw.h"

namespace ringsip::sdl {

// `list`'s shapes (sorted already; text and pictures of the list are not drawn, expand pictures
// into shapes first) in a `w` x `h` picture whose pixels are its coordinates, as 0xAARRGGBB, row
// by row from the top.
std::vector<uint32_t> DrawTransparent(const eng::DrawList& list, int w, int h);

// Saves such a picture as a PNG file with its alpha; false, with `error` saying why, when it cannot.
bool SavePng(const std::string& path, const std::vector<uint32_t>& argb, int w, int h, std::string* error);

}  // namespace ringsip::sdl
