/*
 * Mirrors, flips and turns a 32-bit picture inside its own pixel block. It reaches the sides and
 * pixels through the image_blocks helpers. RotateClockwise builds the turned pixels in a temporary
 * buffer, copies them back, and then swaps the header's width and height. RotateCounterClockwise
 * is a clockwise turn followed by a half turn.
 */
#include "plugins/rasterkit/turns.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "plugins/rasterkit/image_blocks.h"

namespace velmora::rasterkit {

int32_t MirrorHorizontal(DibImage* image) {
  const int64_t count = PixelCount(image);
  // An empty picture is left as it is and reports 0.
  if (count == 0) return 0;
  const int64_t width = Width(image);
  uint32_t* pixels = Pixels(image);
  for (int64_t y = 0; y < Height(image); ++y) {
    std::reverse(pixels + y * width, pixels + (y + 1) * width);
  }
  return static_cast<int32_t>(count);
}

int32_t FlipVertical(DibImage* image) {
  const int64_t count = PixelCount(image);
  if (count == 0) return 0;
  const int64_t width = Width(image);
  uint32_t* pixels = Pixels(image);
  // With an odd height the middle row is never swapped; a height of 5 swaps rows 0 and 4, then
  // rows 1 and 3.
  for (int64_t top = 0, bottom = Height(image) - 1; top < bottom; ++top, --bottom) {
    std::swap_ranges(pixels + top * width, pixels + (top + 1) * width, pixels + bottom * width);
  }
  return static_cast<int32_t>(count);
}

void Rotate180(DibImage* image) {
  const int64_t count = PixelCount(image);
  if (count == 0) return;
  std::reverse(Pixels(image), Pixels(image) + count);
}

void RotateClockwise(DibImage* image) {
  if (image == nullptr) return;
  const int64_t count = PixelCount(image);
  const int64_t width = Width(image);
  const int64_t height = Height(image);
  // A negative side, or a count that disagrees with width × height, leaves both the pixels and the
  // header untouched.
  if (width < 0 || height < 0 || count != width * height) return;
  if (count > 0) {
    std::unique_ptr<uint32_t[]> turned(new (std::nothrow) uint32_t[count]);
    // If the buffer cannot be had, the picture stays unturned and its header stays unswapped.
    if (turned == nullptr) return;
    const uint32_t* old = Pixels(image);
    // Row k of the turned picture is the old column width − 1 − k, read upward. Work in
    // square tiles so that both pictures are read and written a cache line at a time.
    constexpr int64_t kTile = 32;
    for (int64_t k0 = 0; k0 < width; k0 += kTile) {
      for (int64_t j0 = 0; j0 < height; j0 += kTile) {
        const int64_t kEnd = std::min(k0 + kTile, width);
        const int64_t jEnd = std::min(j0 + kTile, height);
        for (int64_t k = k0; k < kEnd; ++k) {
          uint32_t* row = turned.get() + k * height;
          const uint32_t* column = old + (width - 1 - k);
          for (int64_t j = j0; j < jEnd; ++j) row[j] = column[j * width];
        }
      }
    }
    std::memcpy(Pixels(image), turned.get(), 4 * static_cast<size_t>(count));
  }
  // The sides swap even when count is 0, so a 0×5 picture becomes 5×0.
  image->header.width = static_cast<int32_t>(height);
  image->header.height = static_cast<int32_t>(width);
}

void RotateCounterClockwise(DibImage* image) {
  // The half turn only reverses the whole block, so the header that was already swapped stays
  // right.
  RotateClockwise(image);
  Rotate180(image);
}

}  // namespace velmora::rasterkit
