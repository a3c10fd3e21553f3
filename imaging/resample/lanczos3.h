// Lanczos-3 resampling of 32-bit BGRA pictures, for the high-quality reduction a job
// may ask for instead of the area and interpolating resamplers. Separable: each output
// row is filtered horizontally from the source rows it needs (each source row once),
// then the rows are combined vertically. Colours are weighted by alpha, so a
// transparent pixel's colour never bleeds into its neighbours.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "host/abi/dib_image.h"
#include "host/abi/raster_services.h"

namespace velmora::imaging {

// The weights of one axis: output i takes `taps` source samples from start[i] on, with
// weights[i * taps ...]. Taps reaching past an edge are folded onto the edge sample
// (the edge is repeated), and every output's weights add up to one.
struct Lanczos3Axis {
  int32_t taps = 0;
  std::vector<int32_t> start;
  std::vector<float> weights;
};

// The kernel: sinc(x) sinc(x / 3) for |x| < 3, else 0.
double Lanczos3Kernel(double x);

// Weights for inSize samples to outSize samples. When reducing, the kernel is
// stretched by the reduction (support 3 x scale each way). Empty for a size below one.
Lanczos3Axis MakeLanczos3Axis(int32_t inSize, int32_t outSize);

// Resamples BGRA rows (strides in bytes, either row order as long as both pictures
// use the same). False for a size below one.
bool Lanczos3Resample(const uint8_t* source, int32_t sourceWidth, int32_t sourceHeight,
                      ptrdiff_t sourceStride, uint8_t* destination, int32_t width, int32_t height,
                      ptrdiff_t destinationStride);

// A new picture of width x height; null when a size is below one or the picture
// cannot be made. The input stays the caller's.
DibImage* Lanczos3Resize(RasterServices& raster, const DibImage* image, int32_t width,
                         int32_t height);

// As FitAndResample, with the Lanczos-3 resampler: fitted into the box (proportions
// kept, enlarging a smaller picture).
DibImage* FitAndResampleLanczos3(RasterServices& raster, const DibImage* image, int32_t boxWidth,
                                 int32_t boxHeight);

}  // namespace velmora::imaging
