// Fitting a picture into a box with its proportions kept, and the resample that goes
// with it. Every renderer and the mask fit use the same size arithmetic.
#pragma once

#include <cstdint>

#include "host/abi/dib_image.h"
#include "host/abi/raster_services.h"

namespace velmora::imaging {

struct FittedSize {
  int32_t width = 0;
  int32_t height = 0;
};

// The largest size with the source's proportions that fits boxWidth x boxHeight, in
// extended precision truncating toward zero. Enlarges a picture smaller than the box.
// False when the source has no pixels or a fitted side falls below one pixel.
bool FitSize(int32_t sourceWidth, int32_t sourceHeight, int32_t boxWidth, int32_t boxHeight,
             FittedSize* size);

// A new picture of the fitted size: the choosing resampler when interpolation is
// allowed, else the area resampler. Null when the fit fails. The input stays the caller's.
DibImage* FitAndResample(RasterServices& raster, const DibImage* image, int32_t boxWidth,
                         int32_t boxHeight, bool allowInterpolation);

}  // namespace velmora::imaging
