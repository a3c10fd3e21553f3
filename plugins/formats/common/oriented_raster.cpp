/*
 * Gives the two picture kinds one RasterView and places decoded rows into it upright.
 * OrientedRowWriter gets the stored (as decoded) size from the upright raster by swapping sides
 * for orientations 5 to 8. At maps a stored pixel to its upright position and then to its
 * bottom-up row, and DirectRow and PutRow both find their addresses through it.
 */
#include "plugins/formats/common/oriented_raster.h"

#include <cstring>

namespace velmora::formats {

RasterView ViewOf(DibImage* image) {
  return RasterView{reinterpret_cast<uint8_t*>(Pixels(image)), image->header.width,
                    image->header.height, int64_t{4} * image->header.width, 4};
}

RasterView ViewOf(Image24* image) {
  return RasterView{Bytes(image), image->header.width, image->header.height,
                    Row24Bytes(image->header.width), 3};
}

OrientedRowWriter::OrientedRowWriter(const RasterView& raster, int orientation)
    : raster_(raster), orientation_(NormaliseOrientation(orientation)) {
  sourceWidth_ = SwapsSides(orientation_) ? raster.height : raster.width;
  sourceHeight_ = SwapsSides(orientation_) ? raster.width : raster.height;
}

uint8_t* OrientedRowWriter::At(int32_t x, int32_t y) const {
  const int32_t w = sourceWidth_;
  const int32_t h = sourceHeight_;
  int32_t ux = x;  // upright position, y counted from the top
  int32_t uy = y;
  // Example, orientation 6 with a stored 4×3 picture (upright raster 3×4): stored pixel (0, 0)
  // lands at ux 2, uy 0, the top-right corner of the upright picture.
  switch (orientation_) {
    case 2:
      ux = w - 1 - x;
      break;
    case 3:
      ux = w - 1 - x;
      uy = h - 1 - y;
      break;
    case 4:
      uy = h - 1 - y;
      break;
    case 5:
      ux = y;
      uy = x;
      break;
    case 6:
      ux = h - 1 - y;
      uy = x;
      break;
    case 7:
      ux = h - 1 - y;
      uy = w - 1 - x;
      break;
    case 8:
      ux = y;
      uy = w - 1 - x;
      break;
    default:
      break;
  }
  const int64_t row = raster_.height - 1 - uy;  // bottom-up storage
  return raster_.bits + row * raster_.stride + int64_t{ux} * raster_.pixelBytes;
}

uint8_t* OrientedRowWriter::DirectRow(int32_t y) const {
  // Only these orientations keep a stored row's pixels left to right within one raster row.
  if (orientation_ != 1 && orientation_ != 4) return nullptr;
  return At(0, y);
}

void OrientedRowWriter::PutRow(int32_t y, const uint8_t* pixels) const {
  uint8_t* out = At(0, y);
  if (orientation_ == 1 || orientation_ == 4) {
    std::memcpy(out, pixels, static_cast<size_t>(sourceWidth_) * raster_.pixelBytes);
    return;
  }
  // Distance in the raster between neighbouring stored pixels: minus pixelBytes for 2 and 3, minus
  // a stride for 5 and 6, plus a stride for 7 and 8.
  const ptrdiff_t step = sourceWidth_ > 1 ? At(1, y) - out : 0;
  if (raster_.pixelBytes == 4) {
    for (int32_t x = 0; x < sourceWidth_; ++x, out += step, pixels += 4)
      std::memcpy(out, pixels, 4);
  } else {
    for (int32_t x = 0; x < sourceWidth_; ++x, out += step, pixels += 3)
      std::memcpy(out, pixels, 3);
  }
}

}  // namespace velmora::formats
