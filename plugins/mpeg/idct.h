// Inverse 8x8 transform: a separable fast integer transform (Chen and Wang) on 16-bit
// coefficients; outputs are limited to -256..255.
#pragma once

#include <cstdint>

namespace velmora::mpeg {

// In place, raster order.
void InverseTransform(int16_t block[64]);
// The same, one row and one column at a time, skipping those without AC terms (kept
// as the plain statement of the transform, to check the fast one against).
void InverseTransformRowsThenColumns(int16_t block[64]);

}  // namespace velmora::mpeg
