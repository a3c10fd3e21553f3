/*
 * Splits a colour histogram into at most maxBoxes boxes by median cut and gives each box its
 * count-weighted mean colour. CutBoxes works in place: each box is a contiguous range of the
 * histogram, and sorting a range along its widest channel before halving it reorders only that
 * box's entries. BoxColours needs that same reordered histogram with the boxes from CutBoxes, and
 * returns three bytes per box in box order.
 */
#include "plugins/gif/median_cut.h"

#include <algorithm>

namespace velmora::formats::gif {
namespace {

// Weights of the channel ranges when choosing the axis to cut: how much each channel
// counts for the eye.
constexpr uint32_t kRedWeight = 77;
constexpr uint32_t kGreenWeight = 150;
constexpr uint32_t kBlueWeight = 29;

void SortAlongWidestAxis(std::span<HistogramEntry> entries) {
  uint8_t minRed = 255, minGreen = 255, minBlue = 255;
  uint8_t maxRed = 0, maxGreen = 0, maxBlue = 0;
  for (const HistogramEntry& e : entries) {
    minRed = std::min(minRed, e.red);
    maxRed = std::max(maxRed, e.red);
    minGreen = std::min(minGreen, e.green);
    maxGreen = std::max(maxGreen, e.green);
    minBlue = std::min(minBlue, e.blue);
    maxBlue = std::max(maxBlue, e.blue);
  }
  // Each range is scaled by its weight: a red range of 100 and green of 60, with no blue spread,
  // give 7700 against 9000, so green is sorted. Red wins ties; blue must be strictly wider than
  // green.
  const uint32_t red = kRedWeight * (maxRed - minRed);
  const uint32_t green = kGreenWeight * (maxGreen - minGreen);
  const uint32_t blue = kBlueWeight * (maxBlue - minBlue);
  if (red >= green && red >= blue) {
    std::sort(entries.begin(), entries.end(),
              [](const HistogramEntry& a, const HistogramEntry& b) { return a.red < b.red; });
  } else if (blue > green) {
    std::sort(entries.begin(), entries.end(),
              [](const HistogramEntry& a, const HistogramEntry& b) { return a.blue < b.blue; });
  } else {
    std::sort(entries.begin(), entries.end(),
              [](const HistogramEntry& a, const HistogramEntry& b) { return a.green < b.green; });
  }
}

}  // namespace

std::vector<ColourBox> CutBoxes(std::span<HistogramEntry> histogram, int maxBoxes) {
  std::vector<ColourBox> boxes;
  if (maxBoxes < 1 || histogram.empty()) return boxes;
  uint64_t total = 0;
  for (const HistogramEntry& e : histogram) total += e.count;
  boxes.push_back(ColourBox{0, histogram.size(), total});

  // Boxes stay sorted by descending pixel count (stably, so ties keep their order), so find_if
  // picks the most populous box with more than one entry; the loop stops at maxBoxes or when none
  // can be cut.
  while (boxes.size() < static_cast<size_t>(maxBoxes)) {
    const auto cuttable = std::find_if(boxes.begin(), boxes.end(),
                                       [](const ColourBox& box) { return box.entries > 1; });
    if (cuttable == boxes.end()) break;
    const ColourBox box = *cuttable;
    const std::span<HistogramEntry> entries = histogram.subspan(box.start, box.entries);
    SortAlongWidestAxis(entries);

    // The first part grows until it holds half the pixels, leaving at least one entry.
    const uint64_t half = box.pixels / 2;
    size_t taken = 0;
    uint64_t pixels = 0;
    while (taken < box.entries - 1 && pixels < half) pixels += entries[taken++].count;

    *cuttable = ColourBox{box.start, taken, pixels};
    boxes.push_back(ColourBox{box.start + taken, box.entries - taken, box.pixels - pixels});
    std::stable_sort(boxes.begin(), boxes.end(),
                     [](const ColourBox& a, const ColourBox& b) { return a.pixels > b.pixels; });
  }
  return boxes;
}

std::vector<uint8_t> BoxColours(std::span<const HistogramEntry> histogram,
                                std::span<const ColourBox> boxes) {
  std::vector<uint8_t> colours;
  colours.reserve(3 * boxes.size());
  for (const ColourBox& box : boxes) {
    uint64_t red = 0, green = 0, blue = 0, count = 0;
    for (const HistogramEntry& e : histogram.subspan(box.start, box.entries)) {
      red += uint64_t{e.red} * e.count;
      green += uint64_t{e.green} * e.count;
      blue += uint64_t{e.blue} * e.count;
      count += e.count;
    }
    // Floor of the weighted mean: reds 10 with count 3 and 20 with count 1 give 50 / 4 = 12; a box
    // with no pixels is black.
    const auto mean = [count](uint64_t sum) {
      return static_cast<uint8_t>(count == 0 ? 0 : std::min<uint64_t>(sum / count, 255));
    };
    colours.push_back(mean(red));
    colours.push_back(mean(green));
    colours.push_back(mean(blue));
  }
  return colours;
}

}  // namespace velmora::formats::gif
