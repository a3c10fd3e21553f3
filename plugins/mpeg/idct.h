// Inverse 8x8 transform: a separable fast integer transform (Chen and Wang) on 16-bit
// coefficients; outputs are limited to -256..255.
#pragma once

#include <cstddef>
#include <cstdint>

namespace velmora::mpeg {

// In place, raster order.
void InverseTransform(int16_t block[64]);
// The same, one row and one column at a time, skipping those without AC terms (kept
// as the plain statement of the transform, to check the fast one against).
void InverseTransformRowsThenColumns(int16_t block[64]);

// The decoder's forms. The coefficients come transposed (the coefficient of raster
// index row * 8 + column at column * 8 + row, which is how the block decoder stores
// them, so the first pass needs no transpose). Put writes the samples clamped to
// 0..255 into an 8x8 area of a plane; Add adds them to what the area holds, clamped.
void InverseTransformPut(const int16_t transposed[64], uint8_t* destination, ptrdiff_t stride);
void InverseTransformAdd(const int16_t transposed[64], uint8_t* destination, ptrdiff_t stride);

// Raster index -> where the decoder's forms expect that coefficient.
constexpr int TransposedIndex(int raster) { return ((raster & 7) << 3) | (raster >> 3); }

}  // namespace velmora::mpeg
