// A decoded picture held by a format library between the file and the host's
// picture blocks: 32-bit pixels in the DibImage layout (B, G, R, A bytes, rows
// bottom-up), so that handing it over is one copy.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/abi/dib_image.h"
#include "host/abi/raster_services.h"

namespace velmora::formats::picture_codec {

struct Picture {
  int32_t width = 0;
  int32_t height = 0;
  bool hasAlpha = false;         // the file carried an alpha channel
  std::vector<uint32_t> pixels;  // width x height, bottom row first
  // What the decoder wants the user told: why it refused the file, or how it recovered
  // a broken one. Empty when there is nothing to say.
  std::string note;

  // Sizes the picture (pixels opaque black). False for an empty, negative or
  // too large size (kMaxImagePixels), or when memory runs out.
  bool Allocate(int64_t newWidth, int64_t newHeight);

  // Row y counted from the top of the picture.
  uint32_t* RowFromTop(int32_t y) {
    return pixels.data() + static_cast<size_t>(height - 1 - y) * static_cast<size_t>(width);
  }
  const uint32_t* RowFromTop(int32_t y) const {
    return pixels.data() + static_cast<size_t>(height - 1 - y) * static_cast<size_t>(width);
  }
};

// True when a file's claimed size may be decoded at all. Each side is bounded first,
// so that sides read from 32-bit file fields cannot overflow the product.
inline bool IsDecodableSize(int64_t width, int64_t height) {
  return width > 0 && height > 0 && width <= kMaxImagePixels && height <= kMaxImagePixels &&
         IsAllowedImageSize(width, height);
}

// Hands the picture over as a DibImage: into `target` when given (its header is
// re-initialised; it must have room), else into a new block made by `raster`.
// rgbOrder 1 swaps red and blue. Null when there is nowhere to put it.
DibImage* ToDibImage(const Picture& picture, RasterServices* raster, DibImage* target,
                     int32_t rgbOrder);

// The same as a 24-bit picture (alpha dropped).
Image24* ToImage24(const Picture& picture, RasterServices* raster, Image24* target,
                   int32_t rgbOrder);

// Takes a caller's picture block for writing. False for a block whose header does
// not describe a 32-bit (or 24-bit) picture of an allowed size.
bool FromDibImage(const DibImage* image, Picture& picture);
bool FromImage24(const Image24* image, Picture& picture);

}  // namespace velmora::formats::picture_codec
