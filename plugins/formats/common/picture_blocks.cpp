/*
 * Returns either a fresh picture from the raster services or the caller's target with its header
 * rewritten, after refusing a non-positive or over-limit size in both cases.
 */
#include "plugins/formats/common/picture_blocks.h"

#include "host/abi/dib_header.h"

namespace velmora::formats {

DibImage* NewOrTarget32(RasterServices& raster, DibImage* target, int32_t width, int32_t height) {
  if (width <= 0 || height <= 0 || !IsAllowedImageSize(width, height)) return nullptr;
  if (target == nullptr) return raster.CreateImage32(width, height, nullptr);
  // Only the header is rewritten here; no pixel memory is allocated or cleared.
  FillHeader(target->header, width, height, 32);
  return target;
}

Image24* NewOrTarget24(RasterServices& raster, Image24* target, int32_t width, int32_t height) {
  if (width <= 0 || height <= 0 || !IsAllowedImageSize(width, height)) return nullptr;
  if (target == nullptr) return raster.CreateImage24(width, height, nullptr);
  FillHeader(target->header, width, height, 24);
  return target;
}

}  // namespace velmora::formats
