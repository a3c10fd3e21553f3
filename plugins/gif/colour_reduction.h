// Reduces a picture to at most N colours. A picture that has no more than N colours
// keeps them exactly, in order of first appearance; any other gets a median-cut palette
// of exactly N entries from its 15-bit histogram and each pixel its nearest entry.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace velmora::formats::gif {

struct ReducedColours {
  std::vector<uint8_t> palette;  // red, green, blue triples: P entries
  std::vector<uint8_t> indexes;  // one palette index per pixel

  int size() const { return static_cast<int>(palette.size() / 3); }
};

// `rgb` is the pixel list (red, green, blue per pixel); `maxColours` is 1 to 256.
ReducedColours ReduceColours(std::span<const uint8_t> rgb, int maxColours);

// The exact pass alone: false when the picture has more than `maxColours` colours.
bool ExactColours(std::span<const uint8_t> rgb, int maxColours, ReducedColours* result);

}  // namespace velmora::formats::gif
