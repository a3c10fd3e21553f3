// Maps colours to the palette entry nearest in red, green and blue (smallest sum of
// squared differences; on equal sums the lower index wins).
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace velmora::gif {

class NearestColour {
 public:
  // `palette` holds red, green, blue triples; it must not be empty.
  explicit NearestColour(std::span<const uint8_t> palette);

  uint8_t Find(uint8_t red, uint8_t green, uint8_t blue) const;

 private:
  struct Entry {
    int red, green, blue;
    int index;
  };
  std::vector<Entry> byGreen_;  // the palette sorted by green, to prune the search
};

// Gives every pixel of a red, green, blue list its nearest palette index. Each distinct
// colour is searched once: photographs repeat their colours many times over.
std::vector<uint8_t> MapToNearest(std::span<const uint8_t> rgb, std::span<const uint8_t> palette);

}  // namespace velmora::gif
