// Coverage masks: drawing them in a colour or through a colour table, flipping them, and
// turning glyph coverage of 5, 17 or 65 levels into bottom-up 0-255 masks.
#pragma once

#include <cstdint>

#include "host/abi/dib_image.h"

namespace velmora::rasterkit {

void DrawMaskInColour(DibImage* image, int32_t x, int32_t y, const MaskImage* mask,
                      uint32_t colour);
void DrawIndexedMask(DibImage* image, int32_t x, int32_t y, const MaskImage* mask,
                     const uint32_t* colours);
// Returns the number of rows.
int32_t FlipMaskRows(MaskImage* mask);
// `step` is 64, 16 or 4: coverage c becomes c × step − 1 (0 stays 0). Returns the number
// of rows.
int32_t ExpandMaskLevels(MaskImage* mask, int32_t step);

}  // namespace velmora::rasterkit
