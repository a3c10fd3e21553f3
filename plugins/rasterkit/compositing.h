// Whole-row and whole-picture uses of alpha-over, and flattening onto a background.
#pragma once

#include <cstdint>

#include "host/abi/dib_image.h"

namespace velmora::rasterkit {

void BlendRow(uint32_t* destination, const uint32_t* source, int32_t count);
// 1 done, 0 when the sizes differ.
int32_t BlendSameSize(DibImage* image, const DibImage* source);
void FlattenOnColour(DibImage* image, uint32_t colour);
void FlattenOnBlack(DibImage* image);

}  // namespace velmora::rasterkit
