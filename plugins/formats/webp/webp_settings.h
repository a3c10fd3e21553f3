// The two words the program hands the WebP writer: the lossy quality (0 to 100; values
// outside are clamped when writing) and whether to write losslessly (non-zero).
#pragma once

#include <algorithm>
#include <cstdint>

namespace velmora::formats::webp {

inline constexpr int32_t kDefaultWebpQuality = 90;

struct WebpWriteSettings {
  int32_t quality = kDefaultWebpQuality;
  int32_t lossless = 0;
};
static_assert(sizeof(WebpWriteSettings) == 8);

inline int32_t EffectiveQuality(const WebpWriteSettings& settings) {
  return std::clamp<int32_t>(settings.quality, 0, 100);
}

}  // namespace velmora::formats::webp
