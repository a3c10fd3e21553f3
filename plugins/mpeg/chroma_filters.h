// Chroma filtered up to luma resolution: rows doubled for 4:2:0, columns doubled for
// 4:2:0 and 4:2:2, with the six-tap filters of the decoder's display process.
#pragma once

#include <cstdint>

namespace velmora::formats::mpeg {

// Doubles the rows of a 4:2:0 chroma plane (width x height samples, rows stride apart)
// into destination (width x 2*height). Progressive frames filter the plane as one;
// interlaced frames filter each field within itself.
void UpsampleChromaRows(const uint8_t* source, int stride, int width, int height, bool interlaced,
                        uint8_t* destination);

// Doubles the columns of a chroma plane (width x height, tightly packed) into
// destination (2*width x height). MPEG-1 chroma lies between luma samples, MPEG-2
// chroma on the left luma sample of each pair.
void UpsampleChromaColumns(const uint8_t* source, int width, int height, bool mpeg2,
                           uint8_t* destination);

// The same one row at a time, for converting a frame row by row while the rows are
// in the cache; wide vectors are used where the processor has them, with the same
// results as the plane forms above.
// Row r (0 <= r < 2 * height) of what UpsampleChromaRows writes.
void FilterChromaRow(const uint8_t* source, int stride, int width, int height, bool interlaced,
                     int r, uint8_t* out);
// One row of what UpsampleChromaColumns writes (2 * width samples), from the source
// row with three copies of its edge samples on each side: padded[3] is its first
// sample, padded[width + 5] the last copy of its last.
void DoubleChromaRow(const uint8_t* padded, int width, bool mpeg2, uint8_t* out);

}  // namespace velmora::formats::mpeg
