// The area-average resampler: each destination pixel averages the block of source pixels
// that falls on it, or repeats the nearest source pixel when nothing shrinks.
#pragma once

#include <cstdint>

#include "host/abi/dib_image.h"

namespace velmora::rasterkit {

// One destination column (or row): the source columns it covers.
struct SourceRun {
  int32_t first;
  int32_t count;
};

// Fills `table` (destinationSize entries; both sizes at least 1). A reduction splits the
// source into runs of consecutive indices by an integer error walk; an enlargement or an
// equal size maps entry k to source index trunc(k × ratio) with the ratio in single
// precision.
void BuildRunTable(int32_t sourceSize, int32_t destinationSize, SourceRun* table);

// Bare pixel arrays; 24-bit rows are padded to a multiple of four bytes.
void AreaResample32(uint32_t* destination, int32_t destinationWidth, int32_t destinationHeight,
                    const uint32_t* source, int32_t sourceWidth, int32_t sourceHeight);
void AreaResample24(uint8_t* destination, int32_t destinationWidth, int32_t destinationHeight,
                    const uint8_t* source, int32_t sourceWidth, int32_t sourceHeight);

void ResampleInto(const DibImage* image, DibImage* destination);
void ResampleInto24(const Image24* image, Image24* destination);
DibImage* ResizedCopy32(const DibImage* image, int32_t width, int32_t height, DibImage* target);
Image24* ResizedCopy24(const Image24* image, int32_t width, int32_t height);

// Half width and half height (rounded down); each byte the sum of its 2 × 2 source bytes
// shifted right by 2. An odd last column or row is dropped.
DibImage* HalveInto(const DibImage* image, DibImage* target);

}  // namespace velmora::rasterkit
