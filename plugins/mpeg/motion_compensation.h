// Prediction of a block from a reference plane at half-sample accuracy.
#pragma once

#include <cstdint>

#include "plugins/mpeg/frame_buffer.h"

namespace velmora::formats::mpeg {

// Forms the width x height prediction whose top-left corner lies at (x, y) in the
// reference plus the vector (vx, vy) in half samples, writing it to destination, or
// averaging it with what destination holds (the second half of a bidirectional or
// dual-prime prediction). Vectors pointing outside the reference repeat its edge
// samples, so no vector, however wild, reads outside the plane.
void PredictBlock(const PlaneView& reference, int x, int y, int vx, int vy, int width, int height,
                  uint8_t* destination, int destinationStride, bool average);

}  // namespace velmora::formats::mpeg
