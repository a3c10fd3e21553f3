// Small helpers for the raster service tests: pictures that free themselves and
// coordinate access in the services' own convention (y counts from the first row in
// memory).
#pragma once

#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "host/abi/dib_image.h"
#include "plugins/rasterkit/rasterkit.h"

namespace velmora::rasterkit::testing {

struct PictureDeleter {
  void operator()(DibImage* image) const { Services()->FreeImage32(image); }
  void operator()(Image24* image) const { Services()->FreeImage24(image); }
  void operator()(MaskImage* mask) const { Services()->FreeMask(mask); }
};
using Picture = std::unique_ptr<DibImage, PictureDeleter>;
using Picture24 = std::unique_ptr<Image24, PictureDeleter>;
using Mask = std::unique_ptr<MaskImage, PictureDeleter>;

inline Picture MakePicture(int32_t width, int32_t height, uint32_t fill = 0xff000000u) {
  Picture picture(Services()->CreateImage32(width, height, nullptr));
  if (picture) Services()->FillImage32(picture.get(), fill);
  return picture;
}

// Pixels in memory order (first row = bottom row).
inline Picture MakePicture(int32_t width, int32_t height, const std::vector<uint32_t>& pixels) {
  return Picture(Services()->CreateImage32(width, height, pixels.data()));
}

// Every pixel tells its place: red x, green y, blue 7, opaque (for pictures up to 256 wide).
inline Picture MakeNumberedPicture(int32_t width, int32_t height) {
  std::vector<uint32_t> pixels;
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) pixels.push_back(MakePixel(x, y, 7, 255));
  }
  return MakePicture(width, height, pixels);
}

inline Picture MakeRandomPicture(int32_t width, int32_t height, uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
  for (uint32_t& p : pixels) p = static_cast<uint32_t>(random());
  return MakePicture(width, height, pixels);
}

inline uint32_t& At(DibImage* image, int32_t x, int32_t y) {
  return Pixels(image)[static_cast<size_t>(y) * image->header.width + x];
}
inline uint32_t At(const Picture& picture, int32_t x, int32_t y) { return At(picture.get(), x, y); }

inline std::vector<uint32_t> AllPixels(const DibImage* image) {
  const uint32_t* p = Pixels(image);
  return std::vector<uint32_t>(p,
                               p + static_cast<size_t>(image->header.width) * image->header.height);
}

}  // namespace velmora::rasterkit::testing
