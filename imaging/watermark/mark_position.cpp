/*
 * Computes a mark's top-left corner for one of seven anchors. The sums are done in 64 bits so
 * offsets cannot overflow, then clamped back into int32. For example, a centred mark 31 wide on a
 * picture 100 wide lands at 50 - 15 + dx = 35 + dx. A right-bottom mark 20 wide with dx 5 lands at
 * x = 100 - 5 - 20 = 75.
 */
#include "imaging/watermark/mark_position.h"

#include <algorithm>
#include <cstdint>

#include "imaging/watermark/watermark_settings.h"

namespace velmora::imaging::watermark {

MarkPoint MarkPosition(int32_t anchor, int32_t dx, int32_t dy, int32_t imageWidth,
                       int32_t imageHeight, int32_t markWidth, int32_t markHeight) {
  if (imageWidth < 1 || imageHeight < 1 || markWidth < 1 || markHeight < 1) return {};
  // 64-bit sums, so that extreme offsets cannot overflow; the result is clamped back.
  const int64_t W = imageWidth, H = imageHeight, w = markWidth, h = markHeight;
  int64_t x = 0, y = 0;
  switch (anchor) {
    case kAnchorCenter:
      x = W / 2 - w / 2 + dx, y = H / 2 - h / 2 + dy;
      break;
    case kAnchorLeftTop:
      x = dx, y = dy;
      break;
    case kAnchorRightTop:
      x = W - dx - w, y = dy;
      break;
    case kAnchorLeftBottom:
      x = dx, y = H - dy - h;
      break;
    case kAnchorRightBottom:
      x = W - dx - w, y = H - dy - h;
      break;
    case kAnchorBottomCenter:
      x = W / 2 - w / 2 - dx, y = H - dy - h;
      break;
    case kAnchorTopCenter:
      x = W / 2 - w / 2 - dx, y = dy;
      break;
    // Any anchor value other than the seven cases gives (0, 0), the same as an empty size.
    default:
      return {};
  }
  // For example, a right anchor with dx at INT32_MAX and a large mark can fall below INT32_MIN, so
  // it comes back as INT32_MIN.
  auto clamp32 = [](int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
  };
  return {clamp32(x), clamp32(y)};
}

}  // namespace velmora::imaging::watermark
