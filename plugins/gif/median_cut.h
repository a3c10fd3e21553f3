// Median-cut palette: splits the histogram's colours into at most N boxes, always
// cutting the most populous box that can still be cut, and takes each box's
// count-weighted mean colour as a palette entry.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "plugins/gif/colour_histogram.h"

namespace velmora::formats::gif {

struct ColourBox {
  size_t start = 0;     // first histogram entry of the box
  size_t entries = 0;   // number of histogram entries
  uint64_t pixels = 0;  // pixels those entries count
};

// Cuts `histogram` (whose entries it reorders) into at most `maxBoxes` boxes, listed
// most populous first.
std::vector<ColourBox> CutBoxes(std::span<HistogramEntry> histogram, int maxBoxes);

// The mean colour of each box, as red, green, blue triples in box order.
std::vector<uint8_t> BoxColours(std::span<const HistogramEntry> histogram,
                                std::span<const ColourBox> boxes);

}  // namespace velmora::formats::gif
