// Quarter turns and flips of a picture, in place (width and height swap on odd turns).
#pragma once

#include <cstdint>

#include "host/abi/dib_image.h"
#include "host/abi/raster_services.h"

namespace velmora::imaging {

// n = 1 turns 90 degrees clockwise, 2 turns 180, 3 turns 270; any other n does nothing.
void ApplyQuarterTurns(RasterServices& raster, DibImage* image, int32_t turns);

void MirrorLeftRight(RasterServices& raster, DibImage* image);
void FlipTopBottom(RasterServices& raster, DibImage* image);
// Both flips at once are a half turn.
void ApplyFlips(RasterServices& raster, DibImage* image, bool horizontal, bool vertical);

}  // namespace velmora::imaging
