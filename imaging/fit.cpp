/*
 * Works out the largest proportion-keeping size of a picture inside a box and resamples to it.
 * FitSize does the arithmetic alone. FitAndResample feeds it the picture's own size, then picks
 * one of two raster resamplers by the interpolation flag.
 */
#include "imaging/fit.h"

namespace velmora::imaging {
namespace {

int32_t Trunc(long double value) { return static_cast<int32_t>(value); }

}  // namespace

bool FitSize(int32_t sourceWidth, int32_t sourceHeight, int32_t boxWidth, int32_t boxHeight,
             FittedSize* size) {
  if (sourceWidth <= 0 || sourceHeight <= 0) return false;
  const long double sw = sourceWidth;
  const long double sh = sourceHeight;
  int32_t w;
  int32_t h;
  if (boxWidth >= boxHeight) {
    w = boxWidth;
    // Starts from the box's full width. For example, 400 x 300 into 200 x 200 gives w = 200 and h
    // = trunc(300 / 400 x 200) = 150, which fits.
    h = Trunc(sh / sw * boxWidth);
    if (h > boxHeight) {
      w = Trunc(sw / sh * boxHeight);
      h = boxHeight;
    }
  } else {
    w = Trunc(sw / sh * boxHeight);
    h = boxHeight;
    if (w > boxWidth) {
      w = boxWidth;
      h = Trunc(sh / sw * boxWidth);
    }
  }
  // A very thin source can truncate a side to zero. For example, 1 x 1000 into 100 x 100 falls
  // back to h = 100 and w = trunc(1 / 1000 x 100) = 0, so the fit fails.
  if (w < 1 || h < 1) return false;
  size->width = w;
  size->height = h;
  return true;
}

DibImage* FitAndResample(RasterServices& raster, const DibImage* image, int32_t boxWidth,
                         int32_t boxHeight, bool allowInterpolation) {
  FittedSize size;
  if (image == nullptr || !FitSize(Width(image), Height(image), boxWidth, boxHeight, &size)) {
    return nullptr;
  }
  if (!allowInterpolation) return raster.ResizedCopy32(image, size.width, size.height, nullptr);
  DibImage* result = raster.CreateImage32(size.width, size.height, nullptr);
  if (result != nullptr) raster.ScaleInto(image, result);
  return result;
}

}  // namespace velmora::imaging
