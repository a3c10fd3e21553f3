// Writes a picture as a baseline JPEG file with optimised Huffman tables, all or
// nothing: the bytes go to a temporary file that replaces the destination only once
// complete.
#pragma once

#include <cstdint>

#include "plugins/formats/common/oriented_raster.h"

namespace velmora::formats::jpeg {

// The quality a writer uses: 1 to 100 (0 and below write as 1).
int32_t EffectiveQuality(int32_t quality);

// `raster` holds bottom-up rows of blue-first pixels, 4 bytes (alpha ignored) or 3.
bool WriteJpegFile(const char* path, const RasterView& raster, int32_t quality);

}  // namespace velmora::formats::jpeg
