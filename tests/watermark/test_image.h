// Pictures for tests that must not depend on the raster services: a DibImage block in
// plain memory, with top-down pixel access.
#pragma once

#include <cstdint>
#include <vector>

#include "host/abi/dib_image.h"

namespace velmora::testing {

class TestImage {
 public:
  TestImage(int32_t width, int32_t height, uint32_t fill = 0)
      : words_(sizeof(BitmapInfoHeader) / 4 + static_cast<size_t>(width) * height, fill) {
    auto* header = reinterpret_cast<BitmapInfoHeader*>(words_.data());
    *header = BitmapInfoHeader{40, width, height, 1, 32, 0, 0, 0, 0, 0, 0};
  }
  DibImage* get() { return reinterpret_cast<DibImage*>(words_.data()); }
  int32_t width() { return Width(get()); }
  int32_t height() { return Height(get()); }
  // (x, y) from the top-left, y downwards.
  uint32_t& At(int32_t x, int32_t y) {
    return Pixels(get())[static_cast<size_t>(height() - 1 - y) * width() + x];
  }

 private:
  std::vector<uint32_t> words_;
};

}  // namespace velmora::testing
