// Inverse 8x8 transform: a separable fast integer transform (Chen and Wang) on 16-bit
// coefficients; outputs are limited to -256..255.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace velmora::formats::mpeg {

// In place, raster order.
void InverseTransform(int16_t block[64]);
// The same, one row and one column at a time, skipping those without AC terms (kept
// as the plain statement of the transform, to check the fast one against).
void InverseTransformRowsThenColumns(int16_t block[64]);

// The decoder's forms. The coefficients come in the transform's own order (see
// CoefficientSlot), which is how the block decoder stores them, 32-byte aligned. Put writes the
// samples clamped to 0..255 into an 8x8 area of a plane; Add adds them to what the
// area holds, clamped.
void InverseTransformPut(const int16_t coefficients[64], uint8_t* destination, ptrdiff_t stride);
void InverseTransformAdd(const int16_t coefficients[64], uint8_t* destination, ptrdiff_t stride);

// Where the coefficient of raster index row * 8 + column goes. The first pass works
// on the rows eight at a time and multiplies pairs of columns, (0, 4), (1, 7), (5, 3)
// and (2, 6), so the block holds four groups of sixteen: the pair of each row, the
// rows in the order 0, 4, 1, 7, 5, 3, 2, 6. Its outputs then fall into the pairs of
// rows the second pass needs with a plain transpose of 32-bit units.
inline constexpr uint8_t kPairOrder[8] = {0, 2, 6, 5, 1, 4, 7, 3};  // index -> place in the order
constexpr int CoefficientSlot(int raster) {
  const int row = raster >> 3;
  const int column = raster & 7;
  return (kPairOrder[column] >> 1) * 16 + 2 * kPairOrder[row] + (kPairOrder[column] & 1);
}

// Every implementation of Put and Add the processor runs, plainest first; the forms
// above use the last. Tests check each against the plain transform.
struct TransformKernel {
  const char* name;
  void (*put)(const int16_t coefficients[64], uint8_t* destination, ptrdiff_t stride);
  void (*add)(const int16_t coefficients[64], uint8_t* destination, ptrdiff_t stride);
};
std::span<const TransformKernel> TransformKernels();

}  // namespace velmora::formats::mpeg
