#include "plugins/gif/nearest_colour.h"

#include <algorithm>
#include <limits>

namespace velmora::gif {
namespace {

constexpr size_t kRememberFrom = size_t{1} << 16;  // pixels

}  // namespace

NearestColour::NearestColour(std::span<const uint8_t> palette) {
  for (size_t i = 0; i + 2 < palette.size(); i += 3) {
    byGreen_.push_back(Entry{palette[i], palette[i + 1], palette[i + 2], static_cast<int>(i / 3)});
  }
  std::stable_sort(byGreen_.begin(), byGreen_.end(),
                   [](const Entry& a, const Entry& b) { return a.green < b.green; });
}

uint8_t NearestColour::Find(uint8_t red, uint8_t green, uint8_t blue) const {
  int best = std::numeric_limits<int>::max();
  int bestIndex = 0;
  const auto consider = [&](const Entry& e) {
    const int dr = e.red - red, dg = e.green - green, db = e.blue - blue;
    const int distance = dr * dr + dg * dg + db * db;
    if (distance < best || (distance == best && e.index < bestIndex)) {
      best = distance;
      bestIndex = e.index;
    }
  };
  // Walk outwards from the colour's green in both directions; a side is done once its
  // green difference alone exceeds the best distance (ties are still visited).
  const int count = static_cast<int>(byGreen_.size());
  int up =
      static_cast<int>(std::lower_bound(byGreen_.begin(), byGreen_.end(), static_cast<int>(green),
                                        [](const Entry& e, int value) { return e.green < value; }) -
                       byGreen_.begin());
  int down = up - 1;
  while (up < count || down >= 0) {
    if (up < count) {
      const int dg = byGreen_[up].green - green;
      if (dg * dg > best) {
        up = count;
      } else {
        consider(byGreen_[up++]);
      }
    }
    if (down >= 0) {
      const int dg = green - byGreen_[down].green;
      if (dg * dg > best) {
        down = -1;
      } else {
        consider(byGreen_[down--]);
      }
    }
  }
  return static_cast<uint8_t>(bestIndex);
}

std::vector<uint8_t> MapToNearest(std::span<const uint8_t> rgb, std::span<const uint8_t> palette) {
  const NearestColour nearest(palette);
  std::vector<uint8_t> indexes(rgb.size() / 3);
  // The memory of answers pays off only when colours repeat over many pixels.
  if (indexes.size() < kRememberFrom) {
    for (size_t i = 0, p = 0; p < indexes.size(); ++p, i += 3) {
      indexes[p] = nearest.Find(rgb[i], rgb[i + 1], rgb[i + 2]);
    }
    return indexes;
  }
  constexpr size_t kColours = size_t{1} << 24;
  // Answers by 24-bit colour, and a bit per colour saying whether it is known yet.
  std::unique_ptr<uint8_t[]> answers(new uint8_t[kColours]);
  std::vector<uint64_t> known(kColours / 64, 0);
  for (size_t i = 0, p = 0; p < indexes.size(); ++p, i += 3) {
    const uint32_t colour = (uint32_t{rgb[i]} << 16) | (uint32_t{rgb[i + 1]} << 8) | rgb[i + 2];
    uint64_t& word = known[colour >> 6];
    const uint64_t bit = uint64_t{1} << (colour & 63);
    if (!(word & bit)) {
      answers[colour] = nearest.Find(rgb[i], rgb[i + 1], rgb[i + 2]);
      word |= bit;
    }
    indexes[p] = answers[colour];
  }
  return indexes;
}

}  // namespace velmora::gif
