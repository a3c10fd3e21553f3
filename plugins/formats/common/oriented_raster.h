// Places the rows of a decoded picture into a bottom-up raster, turned and mirrored as a
// photograph's orientation tag asks, so that what the reader returns is upright.
//
// Orientation values follow the usual tag: 1 as stored, 2 mirrored left-right, 3 turned
// half way, 4 mirrored top-bottom, 5 mirrored along the main diagonal, 6 to be turned a
// quarter clockwise, 7 mirrored along the other diagonal, 8 to be turned a quarter
// counter-clockwise. Anything else counts as 1.
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/abi/dib_image.h"

namespace velmora::formats {

inline int NormaliseOrientation(int orientation) {
  return orientation >= 1 && orientation <= 8 ? orientation : 1;
}
// Orientations 5 to 8 exchange width and height.
inline bool SwapsSides(int orientation) { return NormaliseOrientation(orientation) >= 5; }

// A picture's pixel memory: rows stored bottom-up, `stride` bytes apart.
struct RasterView {
  uint8_t* bits = nullptr;
  int32_t width = 0;
  int32_t height = 0;
  int64_t stride = 0;
  int32_t pixelBytes = 4;  // 4 for DibImage, 3 for Image24
};

RasterView ViewOf(DibImage* image);
RasterView ViewOf(Image24* image);

class OrientedRowWriter {
 public:
  // `raster` has the upright size; the stored picture is its size turned back.
  OrientedRowWriter(const RasterView& raster, int orientation);

  int32_t sourceWidth() const { return sourceWidth_; }
  int32_t sourceHeight() const { return sourceHeight_; }

  // Where stored row y can be decoded in place (its pixels keep their order), or null
  // when it must go through PutRow.
  uint8_t* DirectRow(int32_t y) const;
  // Copies stored row y (sourceWidth pixels in the raster's pixel layout) into place.
  void PutRow(int32_t y, const uint8_t* pixels) const;

 private:
  uint8_t* At(int32_t x, int32_t y) const;  // raster address of stored pixel (x, y)

  RasterView raster_;
  int orientation_;
  int32_t sourceWidth_;
  int32_t sourceHeight_;
};

}  // namespace velmora::formats
