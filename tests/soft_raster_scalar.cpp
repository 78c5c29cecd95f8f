// The CPU rasteriser as built with its one-pixel-at-a-time loops (this file and the raster's own
// sources are compiled with RINGSIP_SOFT_SCALAR), drawing the scenes its test compares with the
// SSE2 loops.
#ifdef RINGSIP_HAVE_SDL
#ifndef RINGSIP_SOFT_SCALAR
#error "this file is built with RINGSIP_SOFT_SCALAR"
#endif
#include "platform/soft/SoftRaster.h"
#include "soft_raster_scenes.h"

namespace softscenes {

std::vector<uint32_t> BothScenesInFramesScalar(int width, int height, int workers) {
  return BothScenesInFrames<ringsip::soft::SoftRaster>(width, height, workers);
}

bool ScalarBuildTakesOnePixelAtATime() { return RINGSIP_SOFT_SSE2 == 0; }

}  // namespace softscenes
#endif
