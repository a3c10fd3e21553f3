/*
 * Tests the Lanczos-3 resampler on BGRA buffers with explicit strides. MakeLanczos3Axis builds one
 * table per axis: a start index for each output pixel plus taps weights each, stored at i x taps +
 * k. Lanczos3Resample is checked against flat colours, a direct double-precision reference built
 * from the same kernel, and a transparent edge. Empty sizes and a null source must be refused.
 */
#include "imaging/resample/lanczos3.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <numbers>
#include <random>

namespace velmora::imaging {
namespace {

// Packed picture whose row y starts at byte 4 x width x y, so its stride is 4 x width.
struct Picture {
  int32_t width = 0, height = 0;
  std::vector<uint8_t> bytes;  // BGRA

  Picture(int32_t w, int32_t h) : width(w), height(h), bytes(4 * static_cast<size_t>(w) * h) {}
  uint8_t* At(int32_t x, int32_t y) {
    return bytes.data() + 4 * (static_cast<size_t>(y) * width + x);
  }
};

// Resamples with packed strides. A refused call is recorded as a test failure, but the output
// picture is still returned.
Picture Resample(Picture& source, int32_t width, int32_t height) {
  Picture out(width, height);
  EXPECT_TRUE(Lanczos3Resample(source.bytes.data(), source.width, source.height, 4 * source.width,
                               out.bytes.data(), width, height, 4 * width));
  return out;
}

TEST(Lanczos3Axis, WeightsAddUpToOneAndStayInside) {
  const int32_t sizes[][2] = {
      {6000, 320}, {4000, 240}, {100, 33}, {33, 100}, {7, 7}, {1, 5}, {5, 1}, {2, 1}, {13, 2},
  };
  // The window start[i] .. start[i] + taps - 1 must lie inside the source and its weights must sum
  // to 1, including enlargements such as 1 -> 5 and shrinks such as 13 -> 2.
  for (const auto& size : sizes) {
    const Lanczos3Axis axis = MakeLanczos3Axis(size[0], size[1]);
    ASSERT_EQ(axis.start.size(), static_cast<size_t>(size[1]));
    ASSERT_GE(axis.taps, 1);
    ASSERT_LE(axis.taps, size[0]);
    for (int32_t i = 0; i < size[1]; ++i) {
      const int32_t start = axis.start[static_cast<size_t>(i)];
      EXPECT_GE(start, 0);
      EXPECT_LE(start + axis.taps, size[0]);
      double sum = 0;
      for (int32_t k = 0; k < axis.taps; ++k)
        sum += axis.weights[static_cast<size_t>(i * axis.taps + k)];
      EXPECT_NEAR(sum, 1.0, 1e-5) << size[0] << " -> " << size[1] << " output " << i;
    }
  }
  // A zero length on either side gives an axis with no taps.
  EXPECT_EQ(MakeLanczos3Axis(0, 5).taps, 0);
  EXPECT_EQ(MakeLanczos3Axis(5, 0).taps, 0);
}

TEST(Lanczos3Axis, SameSizeIsTheIdentity) {
  const Lanczos3Axis axis = MakeLanczos3Axis(9, 9);
  for (int32_t i = 0; i < 9; ++i) {
    for (int32_t k = 0; k < axis.taps; ++k) {
      // At equal sizes, output i takes weight 1 from source pixel i and 0 from every other tap.
      const float expected = axis.start[static_cast<size_t>(i)] + k == i ? 1.0f : 0.0f;
      EXPECT_NEAR(axis.weights[static_cast<size_t>(i * axis.taps + k)], expected, 1e-6);
    }
  }
}

// A uniform picture must come back exactly, byte for byte, when shrinking, enlarging or going down
// to one row. The alpha-128 colour checks that translucent pixels keep their colour.
TEST(Lanczos3Resample, FlatPicturesStayFlat) {
  const uint8_t colours[][4] = {
      {10, 200, 90, 255}, {255, 255, 255, 255}, {40, 80, 160, 128}, {0, 0, 0, 255}};
  const int32_t sizes[][4] = {{97, 61, 13, 9}, {20, 20, 47, 47}, {300, 10, 30, 1}, {1, 1, 3, 2}};
  for (const auto& colour : colours) {
    for (const auto& size : sizes) {
      Picture source(size[0], size[1]);
      for (size_t i = 0; i < source.bytes.size(); i += 4)
        std::copy(colour, colour + 4, &source.bytes[i]);
      Picture out = Resample(source, size[2], size[3]);
      for (size_t i = 0; i < out.bytes.size(); ++i) {
        ASSERT_EQ(out.bytes[i], colour[i % 4])
            << size[0] << "x" << size[1] << " -> " << size[2] << "x" << size[3] << " byte " << i;
      }
    }
  }
}

// Straightforward two-dimensional Lanczos-3 in double: every output pixel sums every
// source pixel with weight k(x) k(y), edges repeated, alpha-weighted colours.
double Sinc(double x) {
  // Sinc(0) is its limit 1, which avoids dividing by zero.
  return x == 0 ? 1.0 : std::sin(std::numbers::pi * x) / (std::numbers::pi * x);
}
double Kernel(double x) { return std::fabs(x) < 3 ? Sinc(x) * Sinc(x / 3) : 0.0; }

// Output i is centred at (i + 0.5) x in / out in source coordinates. When shrinking, the kernel is
// stretched by in / out so that it spans more source pixels. Taps beyond either end are added onto
// the nearest edge pixel by the clamp, and the total is normalised to 1.
std::vector<double> ReferenceWeights(int32_t in, int32_t out, int32_t i) {
  const double scale = static_cast<double>(in) / out;
  const double stretch = std::max(scale, 1.0);
  const double centre = (i + 0.5) * scale;
  std::vector<double> weights(static_cast<size_t>(in), 0.0);
  double sum = 0;
  // The kernel reaches 3 x stretch, which is at most 3 x in, around a centre within 0..in, so this
  // range covers every j with a nonzero weight.
  for (int32_t j = -3 * in - 10; j < 4 * in + 10; ++j) {
    const double w = Kernel((j + 0.5 - centre) / stretch);
    weights[static_cast<size_t>(std::clamp(j, 0, in - 1))] += w;
    sum += w;
  }
  for (double& w : weights) w /= sum;
  return weights;
}

// Each output pixel weights every source pixel by wx x wy. Colour is accumulated premultiplied by
// alpha / 255 and later divided back by the summed alpha. For example, alpha 128 with
// premultiplied colour 20 gives 20 x 255 / 128, which rounds to 40.
Picture Reference(Picture& source, int32_t width, int32_t height) {
  Picture out(width, height);
  for (int32_t oy = 0; oy < height; ++oy) {
    const std::vector<double> wy = ReferenceWeights(source.height, height, oy);
    for (int32_t ox = 0; ox < width; ++ox) {
      const std::vector<double> wx = ReferenceWeights(source.width, width, ox);
      double acc[4] = {0, 0, 0, 0};
      for (int32_t y = 0; y < source.height; ++y) {
        for (int32_t x = 0; x < source.width; ++x) {
          const double w = wx[static_cast<size_t>(x)] * wy[static_cast<size_t>(y)];
          const uint8_t* p = source.At(x, y);
          for (int c = 0; c < 3; ++c) acc[c] += w * p[c] * p[3] / 255.0;
          acc[3] += w * p[3];
        }
      }
      const auto byte = [](double v) {
        return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L));
      };
      uint8_t* o = out.At(ox, oy);
      o[3] = byte(acc[3]);
      // A fully transparent result has no colour to recover, so it is written as 0.
      for (int c = 0; c < 3; ++c) o[c] = o[3] == 0 ? 0 : byte(acc[c] * 255.0 / acc[3]);
    }
  }
  return out;
}

TEST(Lanczos3Resample, MatchesADirectReferenceWithinOneLevel) {
  struct Case {
    int32_t sw, sh, w, h;
    bool translucent;
  };
  const Case cases[] = {{37, 29, 11, 8, false},
                        {64, 48, 20, 15, false},
                        {9, 7, 20, 15, false},
                        {40, 30, 13, 10, true},
                        {16, 3, 5, 1, false}};
  // The fixed seed makes failures repeat. Translucent cases draw alpha from 64 + r % 192, that is
  // 64..255, while the other cases use alpha 255.
  std::mt19937 random(7);
  for (const Case& c : cases) {
    Picture source(c.sw, c.sh);
    for (size_t i = 0; i < source.bytes.size(); ++i) {
      source.bytes[i] = static_cast<uint8_t>(random());
      if (i % 4 == 3 && !c.translucent) source.bytes[i] = 255;
      if (i % 4 == 3 && c.translucent) source.bytes[i] = static_cast<uint8_t>(64 + random() % 192);
    }
    const Picture got = Resample(source, c.w, c.h);
    const Picture want = Reference(source, c.w, c.h);
    for (size_t i = 0; i < got.bytes.size(); ++i) {
      // Rounding in the resampler may differ from the double reference by one level per byte.
      ASSERT_LE(std::abs(got.bytes[i] - want.bytes[i]), 1)
          << c.sw << "x" << c.sh << " -> " << c.w << "x" << c.h << " byte " << i;
    }
  }
}

// Because colour is weighted by alpha, the transparent green half adds nothing to the colour. Edge
// pixels gain partial alpha but must stay pure red.
TEST(Lanczos3Resample, TransparentColourDoesNotBleed) {
  // Opaque red on the left, fully transparent green on the right.
  Picture source(60, 20);
  for (int32_t y = 0; y < 20; ++y) {
    for (int32_t x = 0; x < 60; ++x) {
      uint8_t* p = source.At(x, y);
      const bool left = x < 30;
      p[0] = 0;
      p[1] = left ? 0 : 255;
      p[2] = left ? 255 : 0;
      p[3] = left ? 255 : 0;
    }
  }
  Picture out = Resample(source, 15, 5);
  bool sawEdge = false;
  for (int32_t x = 0; x < 15; ++x) {
    const uint8_t* p = out.At(x, 2);
    if (p[3] != 0 && p[3] != 255) sawEdge = true;
    if (p[3] == 0) continue;
    EXPECT_EQ(p[1], 0) << "green showed through at " << x;
    EXPECT_EQ(p[2], 255) << "red faded at " << x;
  }
  // Without a partially transparent pixel, the row never crossed the edge and the colour checks
  // would prove nothing.
  EXPECT_TRUE(sawEdge);
}

TEST(Lanczos3Resample, RefusesEmptySizes) {
  Picture source(4, 4);
  // 16 bytes hold a 2x2 BGRA output with stride 8.
  uint8_t out[16];
  EXPECT_FALSE(Lanczos3Resample(source.bytes.data(), 4, 4, 16, out, 0, 2, 0));
  EXPECT_FALSE(Lanczos3Resample(source.bytes.data(), 0, 4, 0, out, 2, 2, 8));
  EXPECT_FALSE(Lanczos3Resample(nullptr, 4, 4, 16, out, 2, 2, 8));
}

}  // namespace
}  // namespace velmora::imaging
