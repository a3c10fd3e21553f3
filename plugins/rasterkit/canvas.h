// Growing and cropping canvases, and placing one picture on another with clipping.
#pragma once

#include <cstdint>

#include "host/abi/dib_image.h"
#include "host/abi/raster_services.h"

namespace velmora::rasterkit {

// Modes of GrowCanvas.
inline constexpr int32_t kGrowWithColour = 0;
inline constexpr int32_t kGrowRepeatingEdges = 1;
inline constexpr int32_t kGrowShrink = 2;

DibImage* GrowCanvas(const DibImage* image, int32_t border, int32_t mode, uint32_t colour);
DibImage* CropCopy(const DibImage* image, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                   DibImage* target);
// All three return the number of pixel pairs visited.
int32_t Blit(DibImage* destination, int32_t x, int32_t y, const DibImage* source, int32_t blend);
int32_t ForEachOverlap(DibImage* destination, int32_t x, int32_t y, DibImage* source,
                       PairFn32 function);
int32_t ForEachOverlapWithData(DibImage* destination, int32_t x, int32_t y, DibImage* source,
                               PairDataFn32 function, void* data);

// The part of a w × h picture (or mask) that a placement at (x, y) on a picture of the
// given size covers: offsets u in [firstU, endU) and v in [firstV, endV).
struct Overlap {
  int64_t firstU = 0, endU = 0, firstV = 0, endV = 0;
  bool Empty() const { return firstU >= endU || firstV >= endV; }
};
Overlap FindOverlap(int64_t targetWidth, int64_t targetHeight, int64_t x, int64_t y, int64_t width,
                    int64_t height);

}  // namespace velmora::rasterkit
