// What the crop dialog's plain preview shows: the cropped picture fitted into the
// target box (limited by the largest preview size), and where its guide lines go.
// Drawing is the window's business; this is the picture and the arithmetic.
#pragma once

#include <cstdint>

#include "host/abi/dib_image.h"
#include "host/abi/raster_services.h"
#include "imaging/crop.h"

namespace velmora::imaging {

struct CropPreviewRequest {
  int32_t targetWidth = 0;
  int32_t targetHeight = 0;
  int32_t previewMaxWidth = 0;
  int32_t previewMaxHeight = 0;
  int32_t cropSelector = 0;  // 0 manual (own proportions), 1 smart or 2 third (target's)
  bool highQuality = false;  // choosing resampler; the area resampler while dragging
};

// The preview picture of `rect` on `picture` (the whole picture, already turned), or
// null when there is nothing to show (no target, an empty or one-pixel-wide crop, a
// failed resample). The caller owns the result.
DibImage* RenderCropPreview(RasterServices& raster, const DibImage* picture, const CropRect& rect,
                            const CropPreviewRequest& request);

// The size a smart or third crop is shown at: the target size, fitted into the
// largest preview size when it exceeds it in either direction.
void CropPreviewTargetSize(int32_t targetWidth, int32_t targetHeight, int32_t maxWidth,
                           int32_t maxHeight, int32_t* width, int32_t* height);

// The four guide lines marking the target box centred in a control of the given size.
struct CropPreviewGuides {
  int32_t left, right, top, bottom;
};
CropPreviewGuides GuidesFor(int32_t controlWidth, int32_t controlHeight, int32_t targetWidth,
                            int32_t targetHeight);

}  // namespace velmora::imaging
