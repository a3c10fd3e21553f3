// The size a fitted read makes, from the picture's size, the requested width and height
// and a fit mode (0 nothing, 1 fit inside, 2 exactly the request, 3 fit inside without
// enlarging). Plug-ins do not link the host, so the format libraries carry the rule
// themselves; it must give the host's results to the pixel.
#pragma once

#include <cstdint>

#include "host/abi/image_info.h"

namespace velmora::formats {

// Integer arithmetic, truncating. On return fitMode 0 means nothing is to be made
// (also for a picture without a size); otherwise width and height are at least 1.
void FitRequestedSize(const ImageInfo& info, int32_t& width, int32_t& height, int32_t& fitMode);

}  // namespace velmora::formats
