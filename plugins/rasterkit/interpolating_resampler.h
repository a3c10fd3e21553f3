// The interpolating resampler: each destination pixel weighs the four source pixels around
// its sample position in sixteenths per axis, with the corners of both pictures aligned.
// And the choosing resampler that picks it or the area average by the strength of the
// reduction.
#pragma once

#include <cstdint>

#include "host/abi/dib_image.h"

namespace velmora::rasterkit {

// Where destination column (or row) i samples the source.
struct SamplePoint {
  int32_t first;   // left (or lower) source index
  int32_t second;  // the next one, kept inside the source
  int32_t weight;  // sixteenths given to `second`
};

void BuildSamplePoints(int32_t sourceSize, int32_t destinationSize, SamplePoint* points);

void InterpolateResample32(uint32_t* destination, int32_t destinationWidth,
                           int32_t destinationHeight, const uint32_t* source, int32_t sourceWidth,
                           int32_t sourceHeight);

// 0 done, 1 when a picture is missing.
int32_t InterpolateInto(const DibImage* image, DibImage* destination);
// Interpolates unless the destination is smaller than two thirds of the source on a side.
void ScaleInto(const DibImage* image, DibImage* destination);
// Whether ScaleInto averages areas for these sizes (rather than interpolating).
inline bool ScaleAveragesAreas(int32_t sourceWidth, int32_t sourceHeight,
                               int32_t destinationWidth, int32_t destinationHeight) {
  return !(destinationWidth >= 2 * sourceWidth / 3 && destinationHeight >= 2 * sourceHeight / 3);
}

}  // namespace velmora::rasterkit
