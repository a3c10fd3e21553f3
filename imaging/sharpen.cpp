#include "imaging/sharpen.h"

#include <algorithm>
#include <vector>

namespace velmora::imaging {

int32_t SharpenBlendWeight(float opacity) {
  const long double scaled = static_cast<long double>(opacity) * 255;
  if (!(scaled > 0)) return 0;  // also catches NaN
  if (scaled >= 255) return 255;
  return static_cast<int32_t>(scaled);
}

void SharpenImage(DibImage* image, float opacity) {
  if (image == nullptr) return;
  const int32_t width = Width(image);
  const int32_t height = Height(image);
  if (width <= 0 || height <= 0) return;
  const int32_t weight = SharpenBlendWeight(opacity);
  if (weight == 0) return;  // the blend would give back every pixel unchanged

  // The picture grown by one pixel on every side, the border repeating the nearest
  // edge pixel, so that the kernel needs no bounds checks.
  const int64_t paddedWidth = int64_t{width} + 2;
  std::vector<uint32_t> padded(static_cast<size_t>(paddedWidth * (int64_t{height} + 2)));
  uint32_t* pixels = Pixels(image);
  for (int64_t y = -1; y <= height; ++y) {
    const uint32_t* row = pixels + std::clamp<int64_t>(y, 0, height - 1) * width;
    uint32_t* out = &padded[static_cast<size_t>((y + 1) * paddedWidth)];
    out[0] = row[0];
    std::copy(row, row + width, out + 1);
    out[width + 1] = row[width - 1];
  }

  const int32_t keep = 255 - weight;
  for (int64_t y = 0; y < height; ++y) {
    const uint8_t* above = reinterpret_cast<const uint8_t*>(&padded[y * paddedWidth]);
    const uint8_t* middle = above + 4 * paddedWidth;
    const uint8_t* below = middle + 4 * paddedWidth;
    uint8_t* out = reinterpret_cast<uint8_t*>(pixels + y * width);
    for (int64_t i = 0; i < 4 * int64_t{width}; ++i) {
      // Byte i of the row is channel i % 4 of pixel i / 4; its neighbours are 4 apart.
      const int32_t centre = middle[i + 4];
      const int32_t ring = above[i] + above[i + 4] + above[i + 8] + middle[i] + middle[i + 8] +
                           below[i] + below[i + 4] + below[i + 8];
      const int32_t sharpened = std::clamp(9 * centre - ring, 0, 255);
      out[i] = static_cast<uint8_t>(weight == 255 ? sharpened
                                                  : (centre * keep + sharpened * weight) / 255);
    }
  }
}

void ApplySharpen(DibImage* image, const SharpenSettings& settings) {
  if (settings.enabled != 0) SharpenImage(image, settings.opacity);
}

}  // namespace velmora::imaging
