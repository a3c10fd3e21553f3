/*
 * Performs whole-picture pixel operations on 24-bit and 32-bit pictures. WalkPixels24 steps 24-bit
 * rows over their padded stride, while WalkPairs24 and WalkPairs32 visit matching pixels of two
 * equal-sized pictures. The public fills, channel edits and callback loops wrap these walkers or
 * run a flat loop over PixelCount. 32-bit pixels are read as 0xAARRGGBB with blue in the low byte,
 * and 24-bit pixels as blue, green, red bytes.
 */
#include "plugins/rasterkit/pixel_operations.h"

#include <algorithm>
#include <cstring>

#include "plugins/rasterkit/image_blocks.h"

namespace velmora::rasterkit {

namespace {

// Calls visit(pixel bytes) for every pixel of a 24-bit picture, row by row.
template <typename Visit>
int32_t WalkPixels24(Image24* image, Visit visit) {
  if (PixelBytes(image) == 0) return 0;
  const int32_t width = image->header.width;
  // Rows start at multiples of the padded stride, so only the first 3 × width bytes of each row
  // are visited.
  const int64_t stride = Row24Bytes(width);
  for (int64_t y = 0; y < image->header.height; ++y) {
    uint8_t* row = Bytes(image) + y * stride;
    for (int32_t x = 0; x < width; ++x) visit(row + 3 * x);
  }
  return width * image->header.height;
}

template <typename Visit>
int32_t WalkPairs24(Image24* image, Image24* other, Visit visit) {
  if (image == nullptr || other == nullptr || image->header.width != other->header.width ||
      image->header.height != other->header.height) {
    return 0;
  }
  // Equal-sized pictures with no pixels still count as done (1).
  if (PixelBytes(image) == 0) return 1;
  const int32_t width = image->header.width;
  const int64_t stride = Row24Bytes(width);
  for (int64_t y = 0; y < image->header.height; ++y) {
    uint8_t* a = Bytes(image) + y * stride;
    // Equal widths give both pictures the same stride.
    uint8_t* b = Bytes(other) + y * stride;
    for (int32_t x = 0; x < width; ++x) visit(a + 3 * x, b + 3 * x);
  }
  return 1;
}

template <typename Visit>
int32_t WalkPairs32(DibImage* image, DibImage* other, Visit visit) {
  if (!SameSize(image, other)) return 0;
  const int64_t count = PixelCount(image);
  uint32_t* a = Pixels(image);
  uint32_t* b = Pixels(other);
  // Because SameSize holds, both buffers are stepped by one shared count.
  for (int64_t i = 0; i < count; ++i) visit(a + i, b + i);
  return 1;
}

}  // namespace

int32_t SwapRedBlue24(Image24* image) {
  return WalkPixels24(image, [](uint8_t* p) { std::swap(p[0], p[2]); });
}

void SwapRedBlue32(DibImage* image) {
  const int64_t count = PixelCount(image);
  if (count == 0) return;
  uint32_t* pixels = Pixels(image);
  for (int64_t i = 0; i < count; ++i) {
    const uint32_t p = pixels[i];
    // Green and alpha stay, while bits 0-7 and 16-23 trade places: 0x80112233 becomes 0x80332211.
    pixels[i] = (p & 0xff00ff00u) | ((p >> 16) & 0xffu) | ((p & 0xffu) << 16);
  }
}

void ClearImage24(Image24* image) {
  const size_t bytes = PixelBytes(image);
  // Every byte that PixelBytes counts is zeroed.
  if (bytes != 0) std::memset(Bytes(image), 0, bytes);
}

// Unlike the 24-bit clear, alpha is set here: the result is opaque black.
void ClearImage32(DibImage* image) { FillImage32(image, 0xff000000u); }

void FillImage24(Image24* image, uint32_t colour) {
  const uint8_t blue = static_cast<uint8_t>(colour);
  const uint8_t green = static_cast<uint8_t>(colour >> 8);
  const uint8_t red = static_cast<uint8_t>(colour >> 16);
  WalkPixels24(image, [=](uint8_t* p) {
    p[0] = blue;
    p[1] = green;
    p[2] = red;
  });
}

void FillImage32(DibImage* image, uint32_t colour) {
  const int64_t count = PixelCount(image);
  if (count == 0) return;
  std::fill(Pixels(image), Pixels(image) + count, colour);
}

void SetChannel(DibImage* image, int shift, int32_t value) {
  const int64_t count = PixelCount(image);
  if (count == 0) return;
  uint32_t* pixels = Pixels(image);
  const uint32_t keep = ~(0xffu << shift);
  // Only the low byte of value is used: a value of 300 puts 44.
  const uint32_t put = (static_cast<uint32_t>(value) & 0xffu) << shift;
  for (int64_t i = 0; i < count; ++i) pixels[i] = (pixels[i] & keep) | put;
}

void ToGreyAverage(DibImage* image) {
  const int64_t count = PixelCount(image);
  if (count == 0) return;
  uint32_t* pixels = Pixels(image);
  for (int64_t i = 0; i < count; ++i) {
    const uint32_t p = pixels[i];
    // This is a truncating mean with alpha untouched: (10, 20, 31) gives 61 / 3 = 20.
    const uint32_t grey = ((p & 0xff) + ((p >> 8) & 0xff) + ((p >> 16) & 0xff)) / 3;
    pixels[i] = (p & 0xff000000u) | (grey << 16) | (grey << 8) | grey;
  }
}

void ScaleBrightness(DibImage* image, float factor) {
  // byte × factor is exact in double (8 + 24 significant bits), so the truncation is the
  // true product's; a negative or undefined product gives 0.
  uint8_t scaled[256];
  for (int byte = 0; byte < 256; ++byte) {
    const double product = static_cast<double>(byte) * static_cast<double>(factor);
    // With factor 1.5, byte 200 gives 300 and saturates to 255, and byte 3 gives 4.5 and truncates
    // to 4. A NaN factor fails both comparisons and gives 0.
    scaled[byte] = product >= 255.0 ? 255 : product > 0.0 ? static_cast<uint8_t>(product) : 0;
  }
  const int64_t count = PixelCount(image);
  if (count == 0) return;
  uint32_t* pixels = Pixels(image);
  for (int64_t i = 0; i < count; ++i) {
    const uint32_t p = pixels[i];
    pixels[i] = (p & 0xff000000u) | (uint32_t{scaled[(p >> 16) & 0xff]} << 16) |
                (uint32_t{scaled[(p >> 8) & 0xff]} << 8) | scaled[p & 0xff];
  }
}

int32_t ForEachPixel24(Image24* image, PixelFn24 function) {
  // A null function returns 0, the same as a picture with no pixels.
  if (function == nullptr) return 0;
  return WalkPixels24(image, [function](uint8_t* p) { function(p); });
}

int32_t ForEachPixel32(DibImage* image, PixelFn32 function) {
  if (function == nullptr) return 0;
  const int64_t count = PixelCount(image);
  int32_t result = 0;
  // Every result but the last is discarded; a picture with no pixels gives 0.
  for (int64_t i = 0; i < count; ++i) result = function(Pixels(image) + i);
  return result;
}

void ForEachPixel24WithData(Image24* image, PixelDataFn24 function, void* data) {
  if (function == nullptr) return;
  // No result is returned, so the call count from WalkPixels24 is dropped.
  WalkPixels24(image, [function, data](uint8_t* p) { function(p, data); });
}

int32_t ForEachPixel32WithData(DibImage* image, PixelDataFn32 function, void* data) {
  if (function == nullptr) return 0;
  const int64_t count = PixelCount(image);
  int32_t result = 0;
  for (int64_t i = 0; i < count; ++i) result = function(Pixels(image) + i, data);
  return result;
}

int32_t ForEachPair24(Image24* image, Image24* other, PairFn24 function) {
  // A null function returns 0, the same value as a size mismatch.
  if (function == nullptr) return 0;
  return WalkPairs24(image, other, [function](uint8_t* a, uint8_t* b) { function(a, b); });
}

int32_t ForEachPair32(DibImage* image, DibImage* other, PairFn32 function) {
  if (function == nullptr) return 0;
  return WalkPairs32(image, other, [function](uint32_t* a, uint32_t* b) { function(a, b); });
}

int32_t ForEachPair24WithData(Image24* image, Image24* other, PairDataFn24 function, void* data) {
  if (function == nullptr) return 0;
  return WalkPairs24(image, other,
                     [function, data](uint8_t* a, uint8_t* b) { function(a, b, data); });
}

int32_t ForEachPair32WithData(DibImage* image, DibImage* other, PairDataFn32 function, void* data) {
  if (function == nullptr) return 0;
  return WalkPairs32(image, other,
                     [function, data](uint32_t* a, uint32_t* b) { function(a, b, data); });
}

}  // namespace velmora::rasterkit
