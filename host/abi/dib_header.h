// Filling in the header of a picture block (host/abi/dib_image.h), which every reader
// and the raster services do for each picture they make or refill.
#pragma once

#include <cstdint>

#include "host/abi/dib_image.h"

namespace velmora {

// A fresh header of a bottom-up picture of `bits` per pixel. `rowBytes`, the padded
// row, gives the pixel data's size; 0 leaves that field 0, as the raster services and
// the format libraries have it.
inline void FillHeader(BitmapInfoHeader& header, int32_t width, int32_t height, int bits,
                       int64_t rowBytes = 0) {
  header = BitmapInfoHeader{};
  header.size = sizeof(BitmapInfoHeader);
  header.width = width;
  header.height = height;
  header.planes = 1;
  header.bitCount = static_cast<uint16_t>(bits);
  header.sizeImage = static_cast<uint32_t>(rowBytes * height);
}

}  // namespace velmora
