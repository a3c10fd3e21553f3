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

  uint32_t* pixels = Pixels(image);
  const std::vector<uint32_t> original(pixels, pixels + int64_t{width} * height);
  // Neighbour columns with the edge repeated: the same as sampling a canvas grown by
  // repeating the nearest edge pixel.
  auto clampX = [width](int32_t x) { return std::clamp(x, 0, width - 1); };
  auto clampY = [height](int32_t y) { return std::clamp(y, 0, height - 1); };

  for (int32_t y = 0; y < height; ++y) {
    const uint32_t* rows[3] = {&original[int64_t{clampY(y - 1)} * width],
                               &original[int64_t{y} * width],
                               &original[int64_t{clampY(y + 1)} * width]};
    uint32_t* out = pixels + int64_t{y} * width;
    for (int32_t x = 0; x < width; ++x) {
      const int32_t xs[3] = {clampX(x - 1), x, clampX(x + 1)};
      uint32_t sharpened = 0;
      for (int32_t shift = 0; shift < 32; shift += 8) {
        int32_t sum = 0;
        for (const uint32_t* row : rows) {
          for (int32_t column : xs) sum -= static_cast<int32_t>((row[column] >> shift) & 0xFF);
        }
        const int32_t centre = static_cast<int32_t>((rows[1][x] >> shift) & 0xFF);
        sum += 10 * centre;  // kernel centre 9, and the loop above subtracted it once
        sharpened |= static_cast<uint32_t>(std::clamp(sum, 0, 255)) << shift;
      }
      if (weight == 255) {
        out[x] = sharpened;
        continue;
      }
      const uint32_t plain = rows[1][x];
      uint32_t blended = 0;
      for (int32_t shift = 0; shift < 32; shift += 8) {
        const uint32_t u = (plain >> shift) & 0xFF;
        const uint32_t s = (sharpened >> shift) & 0xFF;
        blended |= ((u * (255 - weight) + s * weight) / 255) << shift;
      }
      out[x] = blended;
    }
  }
}

void ApplySharpen(DibImage* image, const SharpenSettings& settings) {
  if (settings.enabled != 0) SharpenImage(image, settings.opacity);
}

}  // namespace velmora::imaging
