#include "plugins/mpeg/motion_compensation.h"

#include <algorithm>
#include <cstddef>

namespace velmora::mpeg {

namespace {

template <bool kAverage>
inline void Store(uint8_t* d, int value) {
  if constexpr (kAverage) {
    *d = static_cast<uint8_t>((*d + value + 1) >> 1);
  } else {
    *d = static_cast<uint8_t>(value);
  }
}

template <bool kAverage>
void Interpolate(const uint8_t* s, int stride, int halfX, int halfY, int width, int height,
                 uint8_t* d, int dStride) {
  if (!halfX && !halfY) {
    for (int j = 0; j < height; ++j, s += stride, d += dStride) {
      for (int i = 0; i < width; ++i) Store<kAverage>(d + i, s[i]);
    }
  } else if (halfX && !halfY) {
    for (int j = 0; j < height; ++j, s += stride, d += dStride) {
      for (int i = 0; i < width; ++i) Store<kAverage>(d + i, (s[i] + s[i + 1] + 1) >> 1);
    }
  } else if (!halfX && halfY) {
    for (int j = 0; j < height; ++j, s += stride, d += dStride) {
      for (int i = 0; i < width; ++i) Store<kAverage>(d + i, (s[i] + s[i + stride] + 1) >> 1);
    }
  } else {
    for (int j = 0; j < height; ++j, s += stride, d += dStride) {
      for (int i = 0; i < width; ++i) {
        Store<kAverage>(d + i, (s[i] + s[i + 1] + s[i + stride] + s[i + stride + 1] + 2) >> 2);
      }
    }
  }
}

}  // namespace

void PredictBlock(const PlaneView& reference, int x, int y, int vx, int vy, int width, int height,
                  uint8_t* destination, int destinationStride, bool average) {
  const int halfX = vx & 1;
  const int halfY = vy & 1;
  const int left = x + (vx >> 1);
  const int top = y + (vy >> 1);
  const uint8_t* source;
  int stride;
  // Largest block: 16 x 16 plus the interpolation's extra column and row.
  uint8_t patch[17 * 17];
  if (left >= 0 && top >= 0 && left + width + halfX <= reference.width &&
      top + height + halfY <= reference.height) {
    source = reference.data + static_cast<std::ptrdiff_t>(top) * reference.stride + left;
    stride = reference.stride;
  } else {
    for (int j = 0; j <= height; ++j) {
      const int row = std::clamp(top + j, 0, reference.height - 1);
      const uint8_t* line = reference.data + static_cast<std::ptrdiff_t>(row) * reference.stride;
      for (int i = 0; i <= width; ++i) {
        patch[j * 17 + i] = line[std::clamp(left + i, 0, reference.width - 1)];
      }
    }
    source = patch;
    stride = 17;
  }
  if (average) {
    Interpolate<true>(source, stride, halfX, halfY, width, height, destination, destinationStride);
  } else {
    Interpolate<false>(source, stride, halfX, halfY, width, height, destination, destinationStride);
  }
}

}  // namespace velmora::mpeg
