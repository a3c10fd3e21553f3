// Where a mark of w x h lands on a picture of W x H: its top-left corner, measured
// from the picture's top-left, y downwards.
#pragma once

#include <cstdint>

namespace velmora::imaging::watermark {

struct MarkPoint {
  int32_t x = 0;
  int32_t y = 0;
  bool operator==(const MarkPoint&) const = default;
};

// Offsets point inwards from the anchored edges. Centred anchors halve each size on its
// own (W/2 - w/2); the horizontal offset moves a centred mark right for "Center" and
// left for "Bottom-Center" and "Top-Center". Unknown anchors and sizes below 1 give (0, 0).
MarkPoint MarkPosition(int32_t anchor, int32_t dx, int32_t dy, int32_t imageWidth,
                       int32_t imageHeight, int32_t markWidth, int32_t markHeight);

// The stored (bottom-up) row of a mark of height `markHeight` whose top is at `y`.
inline int32_t StoredRow(int32_t imageHeight, int32_t markHeight, int32_t y) {
  return imageHeight - markHeight - y;
}

}  // namespace velmora::imaging::watermark
