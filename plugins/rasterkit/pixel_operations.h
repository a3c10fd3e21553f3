// Per-pixel operations over whole pictures: channel changes, fills, and the walks that
// hand each pixel (or each pair of pixels) to a caller's function.
#pragma once

#include <cstdint>

#include "host/abi/dib_image.h"
#include "host/abi/raster_services.h"

namespace velmora::rasterkit {

int32_t SwapRedBlue24(Image24* image);  // returns the number of pixels
void SwapRedBlue32(DibImage* image);
void ClearImage24(Image24* image);
void ClearImage32(DibImage* image);
void FillImage24(Image24* image, uint32_t colour);
void FillImage32(DibImage* image, uint32_t colour);
// `shift` 0 blue, 8 green, 16 red, 24 alpha.
void SetChannel(DibImage* image, int shift, int32_t value);
void ToGreyAverage(DibImage* image);
void ScaleBrightness(DibImage* image, float factor);

int32_t ForEachPixel24(Image24* image, PixelFn24 function);   // returns the number of calls
int32_t ForEachPixel32(DibImage* image, PixelFn32 function);  // returns the last result
void ForEachPixel24WithData(Image24* image, PixelDataFn24 function, void* data);
int32_t ForEachPixel32WithData(DibImage* image, PixelDataFn32 function, void* data);
// 1 done, 0 when the sizes differ.
int32_t ForEachPair24(Image24* image, Image24* other, PairFn24 function);
int32_t ForEachPair32(DibImage* image, DibImage* other, PairFn32 function);
int32_t ForEachPair24WithData(Image24* image, Image24* other, PairDataFn24 function, void* data);
int32_t ForEachPair32WithData(DibImage* image, DibImage* other, PairDataFn32 function, void* data);

}  // namespace velmora::rasterkit
