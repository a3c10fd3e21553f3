// Drawing primitives: lines, spans, rectangles and solid triangles, written without
// blending and clipped to the picture.
#pragma once

#include <cstdint>

#include "host/abi/dib_image.h"

namespace velmora::rasterkit {

void DrawLine(DibImage* image, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t colour);
// Both return the number of pixels written.
int32_t FillSpan(DibImage* image, int32_t x0, int32_t x1, int32_t y, uint32_t colour);
int32_t FillRect(DibImage* image, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t colour);
DibImage* FillTriangle(DibImage* image, float x1, float y1, float x2, float y2, float x3, float y3,
                       uint32_t colour);

}  // namespace velmora::rasterkit
