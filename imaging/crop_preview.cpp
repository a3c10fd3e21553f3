/*
 * Builds the crop preview picture and the guide positions. RenderCropPreview skips cropping for a
 * manual whole-picture crop. Otherwise it converts the ordered rectangle to pixels, crops, and
 * scales: a manual crop fits the box with its own proportions, and a smart or third crop is scaled
 * to exactly the size CropPreviewTargetSize gives. The intermediate crop is freed here; only the
 * result passes to the caller.
 */
#include "imaging/crop_preview.h"

#include <algorithm>

#include "imaging/crop_frame.h"
#include "imaging/fit.h"

namespace velmora::imaging {
namespace {

int32_t Trunc(long double value) { return static_cast<int32_t>(value); }

}  // namespace

void CropPreviewTargetSize(int32_t targetWidth, int32_t targetHeight, int32_t maxWidth,
                           int32_t maxHeight, int32_t* width, int32_t* height) {
  const long double tw = targetWidth;
  const long double th = targetHeight;
  int32_t w = targetWidth;
  int32_t h = targetHeight;
  if (w > maxWidth || h > maxHeight) {
    // The shape of the limit picks the axis that is fitted first. For example, target 1600x900
    // into 400x300 gives h = trunc(900/1600*400) = 225 and w = 400, and since 225 fits the result
    // is 400x225. A target within both limits is kept unchanged.
    if (maxWidth < maxHeight) {
      w = Trunc(tw / th * maxHeight);
      h = maxHeight;
      if (w > maxWidth) {
        w = maxWidth;
        h = Trunc(th / tw * maxWidth);
      }
    } else {
      h = Trunc(th / tw * maxWidth);
      w = maxWidth;
      if (h > maxHeight) {
        w = Trunc(tw / th * maxHeight);
        h = maxHeight;
      }
    }
  }
  *width = w;
  *height = h;
}

DibImage* RenderCropPreview(RasterServices& raster, const DibImage* picture, const CropRect& rect,
                            const CropPreviewRequest& request) {
  if (picture == nullptr) return nullptr;
  // Each side is limited separately, so the box is the target capped by the largest preview size.
  const int32_t boxWidth = std::min(request.targetWidth, request.previewMaxWidth);
  const int32_t boxHeight = std::min(request.targetHeight, request.previewMaxHeight);
  if (request.targetWidth <= 0 || request.targetHeight <= 0 || boxWidth <= 0 || boxHeight <= 0) {
    return nullptr;
  }
  if (request.cropSelector == 0 && IsWholePicture(rect)) {
    return FitAndResample(raster, picture, boxWidth, boxHeight, request.highQuality);
  }

  const PixelRect pixels = ToPixelRect(OrderedCrop(rect), Width(picture), Height(picture));
  // A crop one pixel wide or with no height is rejected before any crop-copy is made.
  if (pixels.x1 - pixels.x0 <= 1 || pixels.y1 - pixels.y0 <= 0) return nullptr;
  DibImage* crop = CropTopDown(raster, picture, pixels.x0, pixels.y0, pixels.x1, pixels.y1);
  if (crop == nullptr) return nullptr;

  DibImage* result = nullptr;
  if (request.cropSelector == 0) {
    result = FitAndResample(raster, crop, boxWidth, boxHeight, request.highQuality);
  } else {
    // Smart and third rectangles are shown at exactly the target's proportions.
    int32_t width = 0;
    int32_t height = 0;
    CropPreviewTargetSize(request.targetWidth, request.targetHeight, request.previewMaxWidth,
                          request.previewMaxHeight, &width, &height);
    if (width > 0 && height > 0) {
      if (request.highQuality) {
        result = raster.CreateImage32(width, height, nullptr);
        if (result != nullptr) raster.ScaleInto(crop, result);
      } else {
        result = raster.ResizedCopy32(crop, width, height, nullptr);
      }
    }
  }
  raster.FreeImage32(crop);
  return result;
}

CropPreviewGuides GuidesFor(int32_t controlWidth, int32_t controlHeight, int32_t targetWidth,
                            int32_t targetHeight) {
  const int32_t cx = controlWidth / 2;
  const int32_t cy = controlHeight / 2;
  // The guides sit 3 pixels outside the box on the left and top and 2 on the right and bottom. For
  // example, control 500x400 with target 200x100 gives 147, 352, 147 and 252.
  return {cx - targetWidth / 2 - 3, cx + targetWidth / 2 + 2, cy - targetHeight / 2 - 3,
          cy + targetHeight / 2 + 2};
}

}  // namespace velmora::imaging
