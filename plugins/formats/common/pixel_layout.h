// The byte orders a reader can be asked for: 32-bit or 24-bit pixels, blue first (the
// system's own order) or red first (rgbOrder 1 of the module operations).
#pragma once

#include <cstdint>

namespace velmora::formats {

enum class PixelLayout { kBgra, kRgba, kBgr, kRgb };

inline PixelLayout Layout32(int32_t rgbOrder) {
  return rgbOrder == 1 ? PixelLayout::kRgba : PixelLayout::kBgra;
}
inline PixelLayout Layout24(int32_t rgbOrder) {
  return rgbOrder == 1 ? PixelLayout::kRgb : PixelLayout::kBgr;
}
inline int32_t PixelBytes(PixelLayout layout) {
  return layout == PixelLayout::kBgra || layout == PixelLayout::kRgba ? 4 : 3;
}
inline bool RedFirst(PixelLayout layout) {
  return layout == PixelLayout::kRgba || layout == PixelLayout::kRgb;
}

}  // namespace velmora::formats
