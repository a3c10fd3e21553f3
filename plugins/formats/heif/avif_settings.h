// The two words the program hands the AVIF writer: the lossy quality (0 to 100) and the
// AV1 encoder's speed (0, slowest and smallest, to 9); values outside are clamped when
// writing.
#pragma once

#include <algorithm>
#include <cstdint>

namespace velmora::formats::heif {

inline constexpr int32_t kDefaultAvifQuality = 60;
inline constexpr int32_t kDefaultAvifSpeed = 6;
inline constexpr int32_t kFastestAvifSpeed = 9;

struct AvifWriteSettings {
  int32_t quality = kDefaultAvifQuality;
  int32_t speed = kDefaultAvifSpeed;
};
static_assert(sizeof(AvifWriteSettings) == 8);

inline int32_t EffectiveAvifQuality(const AvifWriteSettings& settings) {
  return std::clamp<int32_t>(settings.quality, 0, 100);
}

inline int32_t EffectiveAvifSpeed(const AvifWriteSettings& settings) {
  return std::clamp<int32_t>(settings.speed, 0, kFastestAvifSpeed);
}

}  // namespace velmora::formats::heif
