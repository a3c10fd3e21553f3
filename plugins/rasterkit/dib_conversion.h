// Device-independent bitmaps (4, 8, 16, 24 and 32 bits) into the system's pictures.
#pragma once

#include <cstdint>

#include "host/abi/dib_image.h"

namespace velmora::rasterkit {

// `rgbOrder` 0 keeps blue, green, red byte order; 1 gives red, green, blue.
DibImage* DibToImage32(const BitmapInfoHeader* header, const void* tableAndBits, DibImage* target,
                       int32_t rgbOrder);
Image24* DibToImage24(const BitmapInfoHeader* header, const void* tableAndBits, Image24* target,
                      int32_t rgbOrder);
// A header followed directly by its colour table and bits.
DibImage* PackedDibToImage32(const void* packedDib, DibImage* target);

}  // namespace velmora::rasterkit
