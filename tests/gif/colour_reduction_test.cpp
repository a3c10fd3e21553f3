// Colour reduction: the exact pass, the histogram, the median cut and the nearest
// colour, on pictures small enough to work out by hand and on a photograph.
#include "plugins/gif/colour_reduction.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <tuple>
#include <utility>

#include "plugins/gif/colour_histogram.h"
#include "plugins/gif/nearest_colour.h"
#include "tests/gif/gif_test_support.h"

namespace velmora::formats::gif {
namespace {

// Pixels given as (red, green, blue, how many).
std::vector<uint8_t> Pixels(std::initializer_list<std::array<int, 4>> runs) {
  std::vector<uint8_t> rgb;
  for (const auto& [red, green, blue, count] : runs) {
    for (int i = 0; i < count; ++i) {
      rgb.insert(rgb.end(), {static_cast<uint8_t>(red), static_cast<uint8_t>(green),
                             static_cast<uint8_t>(blue)});
    }
  }
  return rgb;
}

TEST(ColourReduction, FewColoursAreKeptInOrderOfFirstAppearance) {
  const std::vector<uint8_t> rgb =
      Pixels({{9, 9, 9, 2}, {1, 2, 3, 1}, {9, 9, 9, 1}, {200, 0, 7, 3}});
  const ReducedColours reduced = ReduceColours(rgb, 3);
  EXPECT_EQ(reduced.palette, (std::vector<uint8_t>{9, 9, 9, 1, 2, 3, 200, 0, 7}));
  EXPECT_EQ(reduced.indexes, (std::vector<uint8_t>{0, 0, 1, 0, 2, 2, 2}));
}

TEST(ColourReduction, MedianCutWorkedByHand) {
  // Five colours for two entries. At 5 bits a channel: (0,0,248) x2, (0,0,240) x3,
  // (248,0,0) x3, (240,0,0) x1. Red spans most (77 x 248 against 29 x 248 for blue),
  // so the box is sorted by red and cut once half of its 9 pixels (4) are reached:
  // the two blue entries (5 pixels) against the reds (4).
  const std::vector<uint8_t> rgb =
      Pixels({{250, 3, 1, 3}, {0, 0, 250, 2}, {2, 1, 244, 3}, {244, 0, 0, 1}});
  const ReducedColours reduced = ReduceColours(rgb, 2);
  // Count-weighted means, rounded down: (2 x 248 + 3 x 240) / 5 = 243 and
  // (3 x 248 + 240) / 4 = 246; the more populous box first.
  EXPECT_EQ(reduced.palette, (std::vector<uint8_t>{0, 0, 243, 246, 0, 0}));
  EXPECT_EQ(reduced.indexes, (std::vector<uint8_t>{1, 1, 1, 0, 0, 0, 0, 0, 1}));
}

TEST(ColourReduction, FewerBoxesThanColoursLeavesBlackEntries) {
  // Five colours, but only two 5-bit cells: two boxes for a palette of four entries.
  const std::vector<uint8_t> rgb = Pixels(
      {{201, 201, 201, 3}, {202, 202, 202, 1}, {203, 203, 203, 1}, {9, 9, 9, 1}, {10, 10, 10, 1}});
  const ReducedColours reduced = ReduceColours(rgb, 4);
  EXPECT_EQ(reduced.palette, (std::vector<uint8_t>{200, 200, 200, 8, 8, 8, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(reduced.indexes, (std::vector<uint8_t>{0, 0, 0, 0, 0, 1, 1}));
}

TEST(ColourReduction, HistogramKeepsEveryCellThroughCollisionsAndCompaction) {
  // Every one of the 32768 cells once (a full table wraps its probes), and a
  // photograph whose cells repeat.
  std::vector<uint8_t> everyCell;
  for (int key = 0; key < 32768; ++key) {
    everyCell.insert(everyCell.end(), {static_cast<uint8_t>((key >> 10) << 3),
                                       static_cast<uint8_t>(((key >> 5) & 31) << 3 | 5),
                                       static_cast<uint8_t>((key & 31) << 3 | 7)});
  }
  const std::vector<uint8_t> rose = test::LoadPpm(test::FixturePath("rose.ppm")).rgb;
  for (const std::vector<uint8_t>* rgb : {&std::as_const(everyCell), &rose}) {
    std::map<std::tuple<int, int, int>, uint32_t> expected;
    for (size_t i = 0; i < rgb->size(); i += 3) {
      ++expected[{(*rgb)[i] & 0xF8, (*rgb)[i + 1] & 0xF8, (*rgb)[i + 2] & 0xF8}];
    }
    ColourHistogram histogram;
    histogram.Count(*rgb);
    std::map<std::tuple<int, int, int>, uint32_t> counted;
    for (const HistogramEntry& e : histogram.Compact()) {
      ASSERT_GT(e.count, 0u);
      ASSERT_TRUE(
          counted.emplace(std::make_tuple(int{e.red}, int{e.green}, int{e.blue}), e.count).second);
    }
    EXPECT_EQ(counted, expected);
  }
}

TEST(ColourReduction, NearestColourMatchesAFullSearchAndPrefersTheLowerIndex) {
  // Equal distances: (10,10,10) twice and black; (5,5,5) lies as far from both.
  const std::vector<uint8_t> ties{10, 10, 10, 0, 0, 0, 10, 10, 10};
  NearestColour tied(ties);
  EXPECT_EQ(tied.Find(10, 10, 10), 0);
  EXPECT_EQ(tied.Find(5, 5, 5), 0);
  EXPECT_EQ(tied.Find(4, 5, 5), 1);

  std::mt19937 random(3);
  for (const int size : {1, 2, 16, 256}) {
    std::vector<uint8_t> palette(3 * size);
    // Coarse values make ties common.
    for (auto& v : palette) v = static_cast<uint8_t>((random() % 9) * 31);
    NearestColour nearest(palette);
    for (int trial = 0; trial < 3000; ++trial) {
      const uint8_t r = random() & 255, g = random() & 255, b = random() & 255;
      int best = 1 << 30, bestIndex = -1;
      for (int i = 0; i < size; ++i) {
        const int dr = palette[3 * i] - r, dg = palette[3 * i + 1] - g, db = palette[3 * i + 2] - b;
        const int d = dr * dr + dg * dg + db * db;
        if (d < best) best = d, bestIndex = i;
      }
      ASSERT_EQ(nearest.Find(r, g, b), bestIndex) << int{r} << "," << int{g} << "," << int{b};
    }
  }
}

TEST(ColourReduction, PhotographGetsExactlyNEntriesAndNearestIndexes) {
  const test::RgbPicture rose = test::LoadPpm(test::FixturePath("rose.ppm"));
  // The rose, and the rose tiled over 320 x 240 with a little grain.
  std::vector<uint8_t> tiled;
  for (int y = 0; y < 240; ++y) {
    for (int x = 0; x < 320; ++x) {
      const uint8_t* p =
          &rose.rgb[3 * static_cast<size_t>((y % rose.height) * rose.width + x % rose.width)];
      const int grain = (x * 7 + y * 3) % 5;
      for (int c = 0; c < 3; ++c)
        tiled.push_back(static_cast<uint8_t>(std::min(255, p[c] + grain)));
    }
  }
  for (const std::vector<uint8_t>* rgb : {&rose.rgb, &std::as_const(tiled)}) {
    for (const int n : {2, 16, 256}) {
      SCOPED_TRACE(testing::Message() << rgb->size() / 3 << " pixels, " << n << " colours");
      const ReducedColours reduced = ReduceColours(*rgb, n);
      ASSERT_EQ(reduced.size(), n);
      ASSERT_EQ(reduced.indexes.size(), rgb->size() / 3);
      // Each pixel takes the nearest entry, the first of equally near ones.
      for (size_t p = 0; p < reduced.indexes.size(); ++p) {
        int best = 1 << 30, bestIndex = -1;
        for (int i = 0; i < n; ++i) {
          const int dr = reduced.palette[3 * i] - (*rgb)[3 * p];
          const int dg = reduced.palette[3 * i + 1] - (*rgb)[3 * p + 1];
          const int db = reduced.palette[3 * i + 2] - (*rgb)[3 * p + 2];
          if (dr * dr + dg * dg + db * db < best) best = dr * dr + dg * dg + db * db, bestIndex = i;
        }
        ASSERT_EQ(reduced.indexes[p], bestIndex) << "pixel " << p;
      }
    }
  }
}

}  // namespace
}  // namespace velmora::formats::gif
