/*
 * Holds the table-driven area resampler to a plain per-pixel reference. ReferenceRuns gives, for
 * each destination index, the run of source indexes it covers. ReferenceResample averages each
 * destination pixel over its rows-by-columns block. The tests compare BuildRunTable, the 32- and
 * 24-bit resized copies, the streaming row reducer, the bare-array and target-picture entry points
 * and HalveInto against these references or against stated bytes.
 */
#include "plugins/rasterkit/area_resampler.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "tests/rasterkit/picture_fixture.h"

namespace velmora::rasterkit {
namespace {

using testing::MakePicture;
using testing::MakeRandomPicture;
using testing::Picture;
using testing::Picture24;

// Straightforward area resampling, one destination pixel at a time: the reference the
// table-driven resampler must match byte for byte.
struct Span {
  // first is the first source index of the run and count is how many source indexes it covers.
  int32_t first, count;
  // The defaulted comparison lets ASSERT_EQ compare a table entry with a reference entry directly.
  bool operator==(const Span&) const = default;
};

// When enlarging (or keeping the size), each destination index k takes the single source index k ×
// ratio, truncated. When reducing, an error-term walk over source indexes 0 to sourceSize − 2
// closes a run each time k advances, and the last run ends at sourceSize − 1. Tracing 10 into 4:
// err starts at −3, and runs close at i = 1, 4 and 7, giving {0,2}, {2,3}, {5,3} and then {8,2}.
std::vector<Span> ReferenceRuns(int32_t sourceSize, int32_t destinationSize) {
  std::vector<Span> runs(destinationSize);
  if (destinationSize >= sourceSize) {
    // Truncation toward zero floors the non-negative product. For 3 into 4 the ratio is 0.75, so k
    // = 0..3 maps to 0, 0, 1, 2.
    const float ratio = static_cast<float>(sourceSize) / static_cast<float>(destinationSize);
    for (int32_t k = 0; k < destinationSize; ++k) {
      runs[k] = {static_cast<int32_t>(static_cast<long double>(k) * ratio), 1};
    }
    return runs;
  }
  // run counts the source indexes gathered into the current run before the one that closes it.
  // When destinationSize is 1, err starts negative and stays negative, so k never moves and the
  // single run becomes {0, sourceSize}.
  int32_t err = 2 * (destinationSize - 1) - (sourceSize - 1), k = 0, run = 0;
  for (int32_t i = 0; i <= sourceSize - 2; ++i) {
    const int32_t before = k;
    if (err < 0) {
      err += 2 * (destinationSize - 1);
    } else {
      k += 1;
      err += 2 * (destinationSize - sourceSize);
    }
    if (k != before) {
      runs[k - 1] = {i - run, run + 1};
      run = 0;
    } else {
      run += 1;
    }
  }
  // The last run takes whatever is left, up to and including the last source index.
  runs[destinationSize - 1] = {sourceSize - 1 - run, run + 1};
  return runs;
}

// Pixels as bytes, `channels` per pixel, rows `stride` bytes apart.
void ReferenceResample(uint8_t* out, int64_t outStride, int32_t dw, int32_t dh, const uint8_t* in,
                       int64_t inStride, int32_t sw, int32_t sh, int channels, bool alwaysExact) {
  // Equal sizes copy only sw × channels bytes per row, so any padding past the pixels is not
  // written.
  if (dw == sw && dh == sh) {
    for (int32_t y = 0; y < sh; ++y)
      std::memcpy(out + y * outStride, in + y * inStride, sw * channels);
    return;
  }
  const auto columns = ReferenceRuns(sw, dw);
  const auto rows = ReferenceRuns(sh, dh);
  // When both directions grow, each output pixel takes exactly one source pixel. In a mixed case
  // the growing direction's runs already have count 1.
  const bool replicate = dw >= sw && dh >= sh;
  // Exact integer division is used on the 24-bit path (alwaysExact) or once either direction
  // reduces by a factor of 7 or more. Otherwise a 16-bit fixed-point reciprocal is used.
  const bool exact = alwaysExact || sw / dw >= 7 || sh / dh >= 7;
  for (int32_t j = 0; j < dh; ++j) {
    for (int32_t i = 0; i < dw; ++i) {
      for (int c = 0; c < channels; ++c) {
        uint64_t sum = 0;
        const int32_t width = replicate ? 1 : columns[i].count;
        const int32_t height = replicate ? 1 : rows[j].count;
        for (int32_t y = rows[j].first; y < rows[j].first + height; ++y) {
          for (int32_t x = columns[i].first; x < columns[i].first + width; ++x) {
            sum += in[y * inStride + x * channels + c];
          }
        }
        const uint64_t n = uint64_t(width) * height;
        uint64_t value;
        // A one-pixel block passes through unchanged, whichever division rule applies.
        if (n == 1) {
          value = sum;
        } else if (exact) {
          value = sum / n;
        } else {
          // For three white pixels: 32768 / 3 = 10922, and 2 × 765 × 10922 / 65536 = 254, so the
          // result is 0xfe. For n = 2 the result is exactly 255, and for n = 6 it is again 254.
          value = 2 * sum * (32768 / n) / 65536;
        }
        // The value is an average of bytes, so it fits in one byte.
        out[j * outStride + i * channels + c] = static_cast<uint8_t>(value);
      }
    }
  }
}

// These runs are the ones the error-term walk traces for 10 into 4.
TEST(RunTableTest, TenColumnsIntoFour) {
  SourceRun table[4];
  BuildRunTable(10, 4, table);
  const int32_t expected[4][2] = {{0, 2}, {2, 3}, {5, 3}, {8, 2}};
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(table[k].first, expected[k][0]) << k;
    EXPECT_EQ(table[k].count, expected[k][1]) << k;
  }
}

// Every table entry must equal the reference entry and start inside the source. For reductions,
// the runs must also follow each other with no gap and end exactly at the last source index.
TEST(RunTableTest, MatchesTheRecurrenceAndCoversEverySourceIndex) {
  for (int32_t source : {1, 2, 3, 7, 10, 99, 640, 2500}) {
    for (int32_t destination : {1, 2, 3, 4, 9, 100, 333, 1800, 2400, 3000}) {
      std::vector<SourceRun> table(destination);
      BuildRunTable(source, destination, table.data());
      const auto expected = ReferenceRuns(source, destination);
      int32_t next = 0;
      for (int32_t k = 0; k < destination; ++k) {
        ASSERT_EQ((Span{table[k].first, table[k].count}), expected[k])
            << source << " to " << destination << " entry " << k;
        ASSERT_LT(table[k].first, source);
        if (destination < source) {
          ASSERT_EQ(table[k].first, next);  // runs follow each other without gaps
          next += table[k].count;
        }
      }
      if (destination < source) {
        EXPECT_EQ(next, source);
      }
    }
  }
}

// These follow the division rule: 3 and 6 into 1 use the reciprocal and give 0xfe, 2 is exact
// through the reciprocal, and 7 and 8 reduce by 7 or more, so they divide exactly.
TEST(AreaResampleTest, StatedAverages) {
  struct Case {
    const char* name;
    int32_t sourceWidth, destinationWidth;
    uint32_t expected;
  };
  const Case cases[] = {
      {"three white pixels: fixed-point reciprocal", 3, 1, 0xfefefefeu},
      {"eight white pixels: exact division", 8, 1, 0xffffffffu},
      {"two white pixels: a power of two", 2, 1, 0xffffffffu},
      {"six white pixels", 6, 1, 0xfefefefeu},
      {"seven white pixels: exact again", 7, 1, 0xffffffffu},
  };
  for (const Case& c : cases) {
    auto picture = MakePicture(c.sourceWidth, 1, 0xffffffffu);
    Picture result(Services()->ResizedCopy32(picture.get(), c.destinationWidth, 1, nullptr));
    EXPECT_EQ(testing::AllPixels(result.get()),
              std::vector<uint32_t>(c.destinationWidth, c.expected))
        << c.name;
  }
  // The 24-bit twin always divides exactly.
  Picture24 white(Services()->CreateImage24(3, 1, nullptr));
  // Three white pixels reduced to one give 255 here, where the 32-bit path gives 254.
  Services()->FillImage24(white.get(), 0xffffffu);
  Picture24 one(Services()->ResizedCopy24(white.get(), 1, 1));
  EXPECT_EQ(Bytes(one.get())[0], 255);
  EXPECT_EQ(Bytes(one.get())[2], 255);
}

// Equal sizes must reproduce the source pixel for pixel, both through the resized copy and through
// InterpolateInto, which reports 0 here.
TEST(AreaResampleTest, EqualSizesCopyExactly) {
  auto picture = MakeRandomPicture(13, 7, 1);
  Picture copy(Services()->ResizedCopy32(picture.get(), 13, 7, nullptr));
  EXPECT_EQ(testing::AllPixels(copy.get()), testing::AllPixels(picture.get()));
  Picture interpolated = MakePicture(13, 7);
  EXPECT_EQ(Services()->InterpolateInto(picture.get(), interpolated.get()), 0);
  EXPECT_EQ(testing::AllPixels(interpolated.get()), testing::AllPixels(picture.get()));
}

// Source width and height, then destination width and height.
struct SizeCase {
  int32_t sw, sh, dw, dh;
};

// Reductions on both paths, mixed directions, replication, 16- and 64-bit column sums.
const SizeCase kAwkwardSizes[] = {
    {37, 23, 11, 7},    {101, 67, 100, 66}, {999, 7, 97, 3},      {61, 53, 8, 7},   {5, 300, 9, 1},
    {300, 5, 1, 9},     {17, 19, 40, 41},   {640, 480, 320, 240}, {23, 1, 3, 1},    {1, 1, 4, 3},
    {6000, 17, 320, 2}, {3, 700, 2, 2},     {130, 90, 129, 14},   {31, 29, 30, 30},
};

// The 32-bit path is compared with the reference using the reciprocal rule, four byte channels and
// rows of sw × 4 bytes with no padding.
TEST(AreaResampleTest, FastPathsMatchTheReference32) {
  uint32_t seed = 10;
  for (const SizeCase& c : kAwkwardSizes) {
    auto source = MakeRandomPicture(c.sw, c.sh, ++seed);
    Picture result(Services()->ResizedCopy32(source.get(), c.dw, c.dh, nullptr));
    std::vector<uint32_t> expected(static_cast<size_t>(c.dw) * c.dh);
    ReferenceResample(reinterpret_cast<uint8_t*>(expected.data()), c.dw * 4, c.dw, c.dh,
                      reinterpret_cast<const uint8_t*>(Pixels(source.get())), c.sw * 4, c.sw, c.sh,
                      4, false);
    EXPECT_EQ(testing::AllPixels(result.get()), expected)
        << c.sw << "x" << c.sh << " to " << c.dw << "x" << c.dh;
  }
}

// Sizes the streaming reducer does not handle are skipped. The result starts filled with a marker
// value, so any pixel the reducer never writes fails the comparison.
TEST(AreaResampleTest, RowsFedFromTheTopGiveTheWholePicturesResult) {
  uint32_t seed = 90;
  for (const SizeCase& c : kAwkwardSizes) {
    if (!StreamingAreaReducer32::Handles(c.sw, c.sh, c.dw, c.dh)) continue;
    auto source = MakeRandomPicture(c.sw, c.sh, ++seed);
    Picture whole(Services()->ResizedCopy32(source.get(), c.dw, c.dh, nullptr));
    std::vector<uint32_t> result(static_cast<size_t>(c.dw) * c.dh, 0xDEADBEEF);
    StreamingAreaReducer32 reducer(c.sw, c.sh, result.data(), c.dw, c.dh);
    for (int32_t y = c.sh - 1; y >= 0; --y) {  // the top row is stored last
      // Rows are sw pixels apart, so row y starts y × sw pixels into the picture.
      reducer.AddRow(Pixels(source.get()) + static_cast<size_t>(y) * c.sw);
    }
    EXPECT_EQ(result, testing::AllPixels(whole.get()))
        << c.sw << "x" << c.sh << " to " << c.dw << "x" << c.dh;
  }
}

// The 24-bit picture is built from the random 32-bit one and compared with the reference using
// exact division, three channels and padded rows.
TEST(AreaResampleTest, FastPathsMatchTheReference24) {
  uint32_t seed = 50;
  for (const SizeCase& c : kAwkwardSizes) {
    auto source32 = MakeRandomPicture(c.sw, c.sh, ++seed);
    Picture24 source(Services()->ToImage24(source32.get()));
    Picture24 result(Services()->ResizedCopy24(source.get(), c.dw, c.dh));
    // The reference never writes row padding, so the padding stays zero here, and the byte
    // comparison below requires the resampler's padding to be zero as well.
    std::vector<uint8_t> expected(Row24Bytes(c.dw) * c.dh, 0);
    ReferenceResample(expected.data(), Row24Bytes(c.dw), c.dw, c.dh, Bytes(source.get()),
                      Row24Bytes(c.sw), c.sw, c.sh, 3, true);
    std::vector<uint8_t> actual(Bytes(result.get()), Bytes(result.get()) + expected.size());
    EXPECT_EQ(actual, expected) << c.sw << "x" << c.sh << " to " << c.dw << "x" << c.dh;
  }
}

// Resample32 into a bare array gives the expected bytes. Each picture entry point must reproduce
// them: a given target is returned and reshaped to 4 × 2, ResampleInto takes the size of the
// picture it fills, and resampling into the source's own block is also checked.
TEST(AreaResampleTest, BareArraysAndTargets) {
  auto source = MakeRandomPicture(9, 5, 7);
  std::vector<uint32_t> bare(4 * 2);
  Services()->Resample32(bare.data(), 4, 2, Pixels(source.get()), 9, 5);
  Picture target(Services()->CreateImage32(9, 5, nullptr));
  EXPECT_EQ(Services()->ResizedCopy32(source.get(), 4, 2, target.get()), target.get());
  EXPECT_EQ(target->header.width, 4);
  EXPECT_EQ(testing::AllPixels(target.get()), bare);
  Picture into = MakePicture(4, 2);
  Services()->ResampleInto(source.get(), into.get());
  EXPECT_EQ(testing::AllPixels(into.get()), bare);
  // Into the picture's own block.
  EXPECT_EQ(Services()->ResizedCopy32(source.get(), 4, 2, source.get()), source.get());
  EXPECT_EQ(testing::AllPixels(source.get()), bare);
}

// A 5 × 5 picture halves to 2 × 2, so the fifth column and the fifth row take no part.
TEST(HalveIntoTest, AveragesTwoByTwoAndDropsTheOddEdge) {
  std::vector<uint32_t> pixels(25);
  // Each byte of pixel i is 10 × i, at most 240, so it fits in a byte.
  for (int i = 0; i < 25; ++i) pixels[i] = 0x01010101u * static_cast<uint32_t>(i * 10);
  auto picture = MakePicture(5, 5, pixels);
  Picture half(Services()->HalveInto(picture.get(), nullptr));
  ASSERT_EQ(half->header.width, 2);
  ASSERT_EQ(half->header.height, 2);
  // Result (x, y) averages source indexes 10y + 2x + {0, 1, 5, 6}, whose bytes are ten times
  // the index: the mean is the first one's byte + 30.
  for (uint32_t y = 0; y < 2; ++y) {
    for (uint32_t x = 0; x < 2; ++x) {
      // At (1, 1) the indexes are 12, 13, 17 and 18, with bytes 120, 130, 170 and 180. Their mean
      // is 150, which is 120 + 30.
      const uint32_t first = 10 * (10 * y + 2 * x);
      EXPECT_EQ(testing::At(half, x, y), 0x01010101u * (first + 30)) << x << "," << y;
    }
  }
  // Halving into its own block gives the same.
  const auto expected = testing::AllPixels(half.get());
  EXPECT_EQ(Services()->HalveInto(picture.get(), picture.get()), picture.get());
  EXPECT_EQ(testing::AllPixels(picture.get()), expected);
  // Each channel on its own: 1 + 2 + 3 + 5 = 11, shifted right by 2.
  auto channels = MakePicture(2, 2, {0x01010101u, 0x02020202u, 0x03030303u, 0x05050505u});
  Picture quarter(Services()->HalveInto(channels.get(), nullptr));
  EXPECT_EQ(testing::At(quarter, 0, 0), 0x02020202u);
}

}  // namespace
}  // namespace velmora::rasterkit
