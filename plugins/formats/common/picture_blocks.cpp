#include "plugins/formats/common/picture_blocks.h"

#include <cstring>

namespace velmora::formats {

void InitialiseHeader(BitmapInfoHeader& header, int32_t width, int32_t height, uint16_t bits) {
  std::memset(&header, 0, sizeof header);
  header.size = sizeof(BitmapInfoHeader);
  header.width = width;
  header.height = height;
  header.planes = 1;
  header.bitCount = bits;
}

DibImage* NewOrTarget32(RasterServices& raster, DibImage* target, int32_t width, int32_t height) {
  if (width <= 0 || height <= 0 || !IsAllowedImageSize(width, height)) return nullptr;
  if (target == nullptr) return raster.CreateImage32(width, height, nullptr);
  InitialiseHeader(target->header, width, height, 32);
  return target;
}

Image24* NewOrTarget24(RasterServices& raster, Image24* target, int32_t width, int32_t height) {
  if (width <= 0 || height <= 0 || !IsAllowedImageSize(width, height)) return nullptr;
  if (target == nullptr) return raster.CreateImage24(width, height, nullptr);
  InitialiseHeader(target->header, width, height, 24);
  return target;
}

}  // namespace velmora::formats
