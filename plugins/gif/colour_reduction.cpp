#include "plugins/gif/colour_reduction.h"

#include <array>

#include "plugins/gif/colour_histogram.h"
#include "plugins/gif/median_cut.h"
#include "plugins/gif/nearest_colour.h"

namespace velmora::formats::gif {
namespace {

// Colours met so far with their palette index: open addressing over 24-bit colours,
// four times as many slots as the most colours it holds.
class ColourIndex {
 public:
  // Index of `colour`, or -1 when it has not been met.
  int* Slot(uint32_t colour) {
    uint32_t slot = (colour * 2654435761u) >> (32 - kBits);
    while (keys_[slot] != kEmpty && keys_[slot] != colour) slot = (slot + 1) & (kSize - 1);
    keys_[slot] = colour;
    return &values_[slot];
  }

 private:
  static constexpr int kBits = 10;
  static constexpr uint32_t kSize = 1u << kBits;
  static constexpr uint32_t kEmpty = 0xFFFFFFFFu;
  std::array<uint32_t, kSize> keys_ = MakeKeys();
  std::array<int, kSize> values_ = MakeValues();

  static std::array<uint32_t, kSize> MakeKeys() {
    std::array<uint32_t, kSize> keys;
    keys.fill(kEmpty);
    return keys;
  }
  static std::array<int, kSize> MakeValues() {
    std::array<int, kSize> values;
    values.fill(-1);
    return values;
  }
};

}  // namespace

bool ExactColours(std::span<const uint8_t> rgb, int maxColours, ReducedColours* result) {
  result->palette.clear();
  result->indexes.assign(rgb.size() / 3, 0);
  ColourIndex seen;
  uint32_t lastColour = 0xFFFFFFFFu;
  uint8_t lastIndex = 0;
  for (size_t i = 0, p = 0; p < result->indexes.size(); ++p, i += 3) {
    const uint32_t colour = (uint32_t{rgb[i]} << 16) | (uint32_t{rgb[i + 1]} << 8) | rgb[i + 2];
    if (colour != lastColour) {
      int* index = seen.Slot(colour);
      if (*index < 0) {
        if (result->size() == maxColours) return false;
        *index = result->size();
        result->palette.insert(result->palette.end(), {rgb[i], rgb[i + 1], rgb[i + 2]});
      }
      lastColour = colour;
      lastIndex = static_cast<uint8_t>(*index);
    }
    result->indexes[p] = lastIndex;
  }
  return true;
}

ReducedColours ReduceColours(std::span<const uint8_t> rgb, int maxColours) {
  ReducedColours result;
  if (ExactColours(rgb, maxColours, &result)) return result;

  ColourHistogram histogram;
  histogram.Count(rgb);
  const std::span<HistogramEntry> entries = histogram.Compact();
  const std::vector<ColourBox> boxes = CutBoxes(entries, maxColours);
  result.palette = BoxColours(entries, boxes);
  // Entries no box was cut for stay black; they can still be the nearest colour.
  result.palette.resize(3 * static_cast<size_t>(maxColours), 0);
  result.indexes = MapToNearest(rgb, result.palette);
  return result;
}

}  // namespace velmora::formats::gif
