// Maps colours to the palette entry nearest in red, green and blue (smallest sum of
// squared differences; on equal sums the lower index wins).
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace velmora::formats::gif {

class NearestColour {
 public:
  // `palette` holds red, green, blue triples, 1 to 256 of them.
  explicit NearestColour(std::span<const uint8_t> palette);

  uint8_t Find(uint8_t red, uint8_t green, uint8_t blue);

 private:
  // The colour cube is split into 32768 cells of 8 x 8 x 8 colours. For each cell met,
  // the entries that can be nearest to some colour inside it are listed once: those
  // whose closest possible distance to the cell is no more than the smallest farthest
  // distance of any entry. Only they are measured for the cell's colours.
  static constexpr uint32_t kNotListed = 0xFFFFFFFFu;
  void ListCandidates(int cell);

  std::vector<std::array<int, 3>> palette_;
  std::vector<uint32_t> cellStart_;  // into candidates_, or kNotListed
  std::vector<uint16_t> cellCount_;
  std::vector<uint8_t> candidates_;  // the lists, in ascending index order
};

// Gives every pixel of a red, green, blue list its nearest palette index.
std::vector<uint8_t> MapToNearest(std::span<const uint8_t> rgb, std::span<const uint8_t> palette);

}  // namespace velmora::formats::gif
