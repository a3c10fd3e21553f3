// Crop arithmetic shared by every renderer: normalised rectangles (fractions of the
// picture as displayed, y downwards), the centred rectangle of the target's
// proportions, how rectangles follow quarter turns, and the top-down pixel crop.
#pragma once

#include <cstdint>

#include "host/abi/dib_image.h"
#include "host/abi/raster_services.h"

namespace velmora::imaging {

struct CropRect {
  float left = 0.0f;
  float top = 0.0f;
  float right = 1.0f;
  float bottom = 1.0f;

  bool operator==(const CropRect&) const = default;
};

// Only 0, 0, 1, 1 exactly is "no crop"; a right edge of 0.9999 is a crop.
bool IsWholePicture(const CropRect& rect);

// Whole pixels of a normalised rectangle on a width x height picture (truncating).
struct PixelRect {
  int32_t x0 = 0;
  int32_t y0 = 0;
  int32_t x1 = 0;
  int32_t y1 = 0;

  bool operator==(const PixelRect&) const = default;
};
PixelRect ToPixelRect(const CropRect& rect, int32_t width, int32_t height);

// The centred rectangle of the target's proportions on a picture displayed at
// displayedWidth x displayedHeight. False (rect untouched) when a size is not positive.
bool ComputeSmartRect(int32_t displayedWidth, int32_t displayedHeight, int32_t targetWidth,
                      int32_t targetHeight, CropRect* rect);

// A rectangle carried along one quarter turn of a picture displayed at width x height
// before the turn. Every edge lands on a whole pixel of the turned picture.
CropRect TurnRectRight(const CropRect& rect, int32_t width, int32_t height);
CropRect TurnRectLeft(const CropRect& rect, int32_t width, int32_t height);

// Crops by a rectangle in top-down pixels (either corner order). Rows are stored
// bottom-up, so the rectangle is mirrored before the raster crop-copy; a side of zero
// extent gives one pixel, parts outside the picture come out opaque black.
DibImage* CropTopDown(RasterServices& raster, const DibImage* image, int32_t x0, int32_t y0,
                      int32_t x1, int32_t y1);

}  // namespace velmora::imaging
