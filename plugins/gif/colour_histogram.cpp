#include "plugins/gif/colour_histogram.h"

namespace velmora::formats::gif {
namespace {

constexpr uint8_t kChannelMask = 0xF8;

int Key15(uint8_t red, uint8_t green, uint8_t blue) {
  return ((red >> 3) << 10) | ((green >> 3) << 5) | (blue >> 3);
}

}  // namespace

ColourHistogram::ColourHistogram() : slots_(kSlots) {}

void ColourHistogram::Count(std::span<const uint8_t> rgb) {
  // The table's layout depends only on the order in which colours first appear, so
  // the pixels are counted in a direct table first and the colours are then entered
  // in that order with their totals: the same table as one probe per pixel, faster.
  std::vector<uint32_t> counts(size_t{1} << 15, 0);
  std::vector<uint16_t> firstSeen;
  for (size_t i = 0; i + 2 < rgb.size(); i += 3) {
    const int key = Key15(rgb[i], rgb[i + 1], rgb[i + 2]);
    if (counts[key]++ == 0) firstSeen.push_back(static_cast<uint16_t>(key));
  }
  for (const uint16_t key : firstSeen) {
    Insert(static_cast<uint8_t>((key >> 10) << 3), static_cast<uint8_t>(((key >> 5) & 31) << 3),
           static_cast<uint8_t>((key & 31) << 3), counts[key]);
  }
}

void ColourHistogram::Insert(uint8_t red, uint8_t green, uint8_t blue, uint32_t count) {
  red &= kChannelMask;
  green &= kChannelMask;
  blue &= kChannelMask;
  const int start = static_cast<int>((33023u * red + 30013u * green + 27011u * blue) % kSlots);
  const int last = start == 0 ? kSlots - 1 : start - 1;
  for (int slot = start;; slot = slot == kSlots - 1 ? 0 : slot + 1) {
    HistogramEntry& entry = slots_[slot];
    if (entry.count == 0) {
      entry = HistogramEntry{red, green, blue, count};
      ++distinct_;
      return;
    }
    if (entry.red == red && entry.green == green && entry.blue == blue) {
      entry.count += count;
      return;
    }
    if (slot == last) return;  // the table is full
  }
}

std::span<HistogramEntry> ColourHistogram::Compact() {
  int front = 0;
  int back = kSlots - 1;
  for (;;) {
    while (front < back && slots_[front].count != 0) ++front;
    while (front < back && slots_[back].count == 0) --back;
    if (front >= back) break;
    slots_[front] = slots_[back];
    slots_[back].count = 0;
  }
  return std::span<HistogramEntry>(slots_.data(), static_cast<size_t>(distinct_));
}

}  // namespace velmora::formats::gif
