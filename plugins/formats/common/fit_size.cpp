#include "plugins/formats/common/fit_size.h"

#include <algorithm>
#include <limits>

namespace velmora::formats {
namespace {

// a × b / c in 64 bits, so large pictures cannot overflow the product; the quotient is
// kept within 32 bits.
int32_t MulDiv(int64_t a, int64_t b, int64_t c) {
  const int64_t q = a * b / c;
  return static_cast<int32_t>(std::clamp<int64_t>(q, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

}  // namespace

void FitRequestedSize(const ImageInfo& info, int32_t& width, int32_t& height, int32_t& fitMode) {
  if (width == 0 && height == 0) fitMode = 0;
  if (info.width <= 0 || info.height <= 0) fitMode = 0;
  if (fitMode == 0) return;

  if (height == 0) height = MulDiv(info.height, width, info.width);
  if (width == 0) width = MulDiv(info.width, height, info.height);

  const bool fitInside =
      fitMode == 1 || (fitMode == 3 && !(height >= info.height && width >= info.width));
  if (fitMode == 3 && !fitInside) {
    width = info.width;
    height = info.height;
  } else if (fitInside) {
    int32_t t = MulDiv(width, info.height, info.width);
    if (t < height) height = t;
    t = MulDiv(info.width, height, info.height);
    if (t < width) width = t;
  }
  width = std::max(width, 1);
  height = std::max(height, 1);
}

}  // namespace velmora::formats
