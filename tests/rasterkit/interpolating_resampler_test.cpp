/*
 * Checks the interpolating resampler against a plain reference. ReferencePoint turns a destination
 * index into a source index and a sixteenth, and ReferenceInterpolate mixes four neighbours with
 * those weights. The tests compare InterpolateInto with that reference over many sizes, check
 * BuildSamplePoints' corners and neighbour indices, and check that ScaleInto picks interpolation
 * or averaging at two thirds.
 */
#include "plugins/rasterkit/interpolating_resampler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/rasterkit/picture_fixture.h"

namespace velmora::rasterkit {
namespace {

using testing::At;
using testing::MakePicture;
using testing::MakeRandomPicture;
using testing::Picture;

// Where a destination index samples the source, computed plainly from the rule.
void ReferencePoint(int32_t sourceSize, int32_t destinationSize, int32_t i, int32_t& first,
                    int32_t& fraction) {
  float u = 0.0f;
  // With one pixel on either side, u stays 0, so every index samples source pixel 0.
  if (sourceSize > 1 && destinationSize > 1) {
    // scale = (destination − 1) × source / (source − 1); for 2 → 3 that is 2 × 2 / 1 = 4, so index
    // 1 gives u = 0.25.
    const float scale = static_cast<float>(static_cast<long double>(destinationSize - 1) *
                                           sourceSize / (sourceSize - 1));
    u = static_cast<float>(static_cast<long double>(i) / scale);
  }
  // u is cut to 14 fraction bits and multiplied by the source size. For u = 0.25 and size 2: 4096
  // × 2 = 8192, so first = 8192 >> 14 = 0 and fraction = (8192 >> 10) & 15 = 8, halfway.
  const int64_t position = int64_t{sourceSize} * static_cast<int64_t>(u * 16384.0f);
  first = static_cast<int32_t>(position >> 14);
  fraction = static_cast<int32_t>((position >> 10) & 15);
}

// Four weighted neighbours per channel; a neighbour past the edge only ever gets weight 0.
std::vector<uint32_t> ReferenceInterpolate(const DibImage* source, int32_t dw, int32_t dh) {
  const int32_t sw = source->header.width, sh = source->header.height;
  std::vector<uint32_t> out;
  auto pixel = [&](int32_t x, int32_t y) -> uint32_t {
    if (x >= sw || y >= sh) return 0;  // weighted 0, never read
    return Pixels(source)[static_cast<size_t>(y) * sw + x];
  };
  for (int32_t j = 0; j < dh; ++j) {
    int32_t y0, fy;
    ReferencePoint(sh, dh, j, y0, fy);
    for (int32_t i = 0; i < dw; ++i) {
      int32_t x0, fx;
      ReferencePoint(sw, dw, i, x0, fx);
      EXPECT_TRUE(x0 + 1 < sw || fx == 0) << "column " << i;
      EXPECT_TRUE(y0 + 1 < sh || fy == 0) << "row " << j;
      uint32_t result = 0;
      for (int shift = 0; shift < 32; shift += 8) {
        auto c = [&](int32_t x, int32_t y) { return (pixel(x, y) >> shift) & 0xff; };
        // The four weights always sum to 256, so >> 8 divides it out. The largest sum, 255 × 256,
        // shifts to 255 and stays inside its byte; halfway between 0 and 0xa0 gives 0xa0 × 128 >>
        // 8 = 0x50.
        const uint32_t sum = (16 - fx) * (16 - fy) * c(x0, y0) + fx * (16 - fy) * c(x0 + 1, y0) +
                             (16 - fx) * fy * c(x0, y0 + 1) + fx * fy * c(x0 + 1, y0 + 1);
        result |= (sum >> 8) << shift;
      }
      out.push_back(result);
    }
  }
  return out;
}

TEST(InterpolateTest, HalfwayBetweenTwoPixels) {
  // 2 → 3 columns: scale 4, positions 0, 0.25 and 0.5 of the way, i.e. source x 0, 0.5, 1.
  auto source = MakePicture(2, 1, {0xff000000u, 0xffa0a0a0u});
  Picture result = MakePicture(3, 1);
  // A 0 return means success, unlike the 1 returned for null pictures.
  EXPECT_EQ(Services()->InterpolateInto(source.get(), result.get()), 0);
  EXPECT_EQ(testing::AllPixels(result.get()),
            (std::vector<uint32_t>{0xff000000u, 0xff505050u, 0xffa0a0a0u}));
}

TEST(InterpolateTest, CornersStayAligned) {
  // The first index samples source 0 exactly; the last one lands on the last source pixel,
  // short of it by at most the sixteenth the 14-bit position loses.
  for (int32_t source : {2, 3, 5, 37, 100, 640, 1000}) {
    for (int32_t destination : {2, 3, 7, 38, 100, 101, 1600}) {
      std::vector<SamplePoint> points(destination);
      BuildSamplePoints(source, destination, points.data());
      EXPECT_EQ(points[0].first, 0);
      EXPECT_EQ(points[0].weight, 0);
      const SamplePoint last = points.back();
      const bool onLast = last.first == source - 1 && last.weight == 0;
      const bool justShort = last.first == source - 2 && last.weight == 15;
      EXPECT_TRUE(onLast || justShort)
          << source << " to " << destination << ": " << last.first << " + " << last.weight << "/16";
      for (const SamplePoint& p : points) {
        // The second neighbour must stay inside the source unless its weight is zero, so no read
        // passes the last column or row.
        ASSERT_LT(p.second, source);
        ASSERT_TRUE(p.second == p.first + 1 || p.weight == 0);
      }
    }
  }
  // Where the position is exact the corner pixels are copied.
  auto source = MakeRandomPicture(2, 2, 4);
  Picture result = MakePicture(5, 3);
  Services()->InterpolateInto(source.get(), result.get());
  EXPECT_EQ(At(result, 0, 0), At(source, 0, 0));
  EXPECT_EQ(At(result, 4, 0), At(source, 1, 0));
  EXPECT_EQ(At(result, 0, 2), At(source, 0, 1));
  EXPECT_EQ(At(result, 4, 2), At(source, 1, 1));
}

TEST(InterpolateTest, FastPathMatchesTheReference) {
  struct Size {
    int32_t sw, sh, dw, dh;
  };
  // The sizes cover enlarging, shrinking (300 → 211), one-wide and one-high sources, 2 × 2 → 1 × 1
  // where every index samples 0, and ragged 641 → 1601.
  const Size sizes[] = {{64, 48, 160, 120}, {37, 23, 101, 59}, {300, 200, 211, 150},
                        {7, 5, 8, 6},       {1, 9, 5, 17},     {9, 1, 17, 1},
                        {2, 2, 1, 1},       {641, 3, 1601, 9}, {5, 1, 5, 4}};
  uint32_t seed = 90;
  for (const Size& s : sizes) {
    auto source = MakeRandomPicture(s.sw, s.sh, ++seed);
    Picture result = MakePicture(s.dw, s.dh);
    Services()->InterpolateInto(source.get(), result.get());
    EXPECT_EQ(testing::AllPixels(result.get()), ReferenceInterpolate(source.get(), s.dw, s.dh))
        << s.sw << "x" << s.sh << " to " << s.dw << "x" << s.dh;
  }
}

TEST(ScaleIntoTest, TwoThirdsDecidesBetweenInterpolationAndAverage) {
  struct Case {
    int32_t dw, dh;
    bool interpolates;
  };
  // 200 is exactly two thirds of 300, and 199 in either direction falls below it; 450 × 300
  // enlarges one side.
  const Case cases[] = {
      {200, 200, true}, {199, 199, false}, {200, 199, false}, {199, 200, false}, {450, 300, true}};
  auto source = MakeRandomPicture(300, 300, 8);
  for (const Case& c : cases) {
    Picture chosen = MakePicture(c.dw, c.dh);
    Picture interpolated = MakePicture(c.dw, c.dh);
    Picture averaged = MakePicture(c.dw, c.dh);
    Services()->ScaleInto(source.get(), chosen.get());
    Services()->InterpolateInto(source.get(), interpolated.get());
    Services()->ResampleInto(source.get(), averaged.get());
    // If the two methods agreed here, the comparison below could not tell which one ScaleInto
    // chose.
    ASSERT_NE(testing::AllPixels(interpolated.get()), testing::AllPixels(averaged.get()));
    EXPECT_EQ(testing::AllPixels(chosen.get()),
              testing::AllPixels(c.interpolates ? interpolated.get() : averaged.get()))
        << c.dw << "x" << c.dh;
  }
}

}  // namespace
}  // namespace velmora::rasterkit
