// Mirrors, flips and quarter turns, all in the picture's own block.
#pragma once

#include <cstdint>

#include "host/abi/dib_image.h"

namespace velmora::rasterkit {

// Both return the number of pixels.
int32_t MirrorHorizontal(DibImage* image);
int32_t FlipVertical(DibImage* image);
void Rotate180(DibImage* image);
// Width and height change places; the block keeps its size.
void RotateClockwise(DibImage* image);
void RotateCounterClockwise(DibImage* image);

}  // namespace velmora::rasterkit
