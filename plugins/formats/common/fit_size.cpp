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

  // A side derived from the other leaves the given side limiting the fit.
  const bool oneSideGiven = width == 0 || height == 0;
  if (height == 0) height = MulDiv(info.height, width, info.width);
  if (width == 0) width = MulDiv(info.width, height, info.height);

  const bool fitInside =
      fitMode == 1 || (fitMode == 3 && !(height >= info.height && width >= info.width));
  if (fitMode == 3 && !fitInside) {
    width = info.width;
    height = info.height;
  } else if (fitInside && !oneSideGiven) {
    // The limiting side keeps the request exactly (the host's rule).
    if (const int32_t t = MulDiv(width, info.height, info.width); t < height) {
      height = t;
    } else if (const int32_t u = MulDiv(info.width, height, info.height); u < width) {
      width = u;
    }
  }
  width = std::max(width, 1);
  height = std::max(height, 1);
}

}  // namespace velmora::formats
