// A histogram of a picture's colours at 5 bits a channel (each channel with its low
// three bits cleared), kept in an open-addressing table of 32769 slots.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace velmora::formats::gif {

struct HistogramEntry {
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;
  uint32_t count = 0;  // 0 marks an empty slot
};

class ColourHistogram {
 public:
  static constexpr int kSlots = 32769;

  ColourHistogram();

  // Counts every pixel of a list of red, green, blue triples.
  void Count(std::span<const uint8_t> rgb);
  // Moves the used slots to the front of the table and returns them.
  std::span<HistogramEntry> Compact();

  int distinct() const { return distinct_; }

 private:
  void Insert(uint8_t red, uint8_t green, uint8_t blue, uint32_t count);

  std::vector<HistogramEntry> slots_;
  int distinct_ = 0;
};

}  // namespace velmora::formats::gif
