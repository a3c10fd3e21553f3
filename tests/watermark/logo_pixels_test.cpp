// The logo's pixel arithmetic: opacity, relief map and relief.
#include <gtest/gtest.h>

#include <functional>

#include "imaging/watermark/logo_watermark.h"
#include "tests/watermark/test_image.h"

namespace velmora::imaging::watermark {
namespace {

using testing::TestImage;

TEST(ScaleAlpha, FactorIsAFloatAndAlphaTruncates) {
  struct Case {
    uint32_t alpha;
    int32_t percent;
    uint32_t expected;
  };
  const Case cases[] = {
      {255, 100, 255},
      {1, 100, 1},
      {128, 100, 128},  // 100 % rounds to exactly 1
      {255, 0, 0},
      {1, 0, 0},  // 0 % clears everything
      {255, 50, 127},
      // 80 * 0.01f falls exactly between two floats and rounds to the even one, below 0.8.
      {255, 80, 203},
      // 1 * 0.01f is a hair below 0.01: 200 gives 1 where exact arithmetic gives 2.
      {200, 1, 1},
      {240, 5, 11},
  };
  for (const auto& c : cases) {
    TestImage image(2, 1, MakePixel(10, 20, 30, c.alpha));
    ScaleAlpha(image.get(), c.percent);
    for (int x = 0; x < 2; ++x) {
      EXPECT_EQ(image.At(x, 0), MakePixel(10, 20, 30, c.expected))
          << "alpha " << c.alpha << " at " << c.percent << "%";
    }
  }
}

TEST(EmbossMap, FlatAndEdgedLogos) {
  const uint32_t bright = MakePixel(0, 101, 255);  // red 0, green 101, blue 255
  const uint32_t dark = MakePixel(255, 0, 0);
  struct Case {
    const char* name;
    std::function<uint32_t(int x, int y)> logo;  // y from the top
    uint32_t interiorGrey;
  };
  const Case cases[] = {
      {"flat", [&](int, int) { return bright; }, 128},
      // An edge across the lower-left to upper-right direction: halves 127 + 50 - 127
      // sum to 50, a third of which is 16.
      {"bright lower left", [&](int x, int y) { return x - y < 0 ? bright : dark; }, 144},
      // The other way round the sum is -50; a third truncates towards zero to -16.
      {"dark lower left", [&](int x, int y) { return x - y < 0 ? dark : bright; }, 112},
      // An edge along that direction compares equal pixels: no relief.
      {"edge along the compared pixels", [&](int x, int y) { return x + y < 4 ? bright : dark; },
       128},
  };
  for (const auto& c : cases) {
    TestImage logo(4, 4), map(4, 4, 0xDEADBEEF);
    for (int y = 0; y < 4; ++y) {
      for (int x = 0; x < 4; ++x) logo.At(x, y) = c.logo(x, y);
    }
    ComputeEmbossMap(Pixels(logo.get()), 4, 4, Pixels(map.get()));
    for (int y = 0; y < 4; ++y) {
      for (int x = 0; x < 4; ++x) {
        const bool border = x == 0 || y == 0 || x == 3 || y == 3;
        const uint32_t grey = border ? 128 : c.interiorGrey;
        EXPECT_EQ(map.At(x, y), MakePixel(grey, grey, grey, 255))
            << c.name << " at " << x << "," << y;
      }
    }
  }
}

TEST(ApplyRelief, LightensAboveGreyDarkensBelowKeepsAlpha) {
  struct Case {
    uint32_t mapRed;
    uint32_t expected;
  };
  const Case cases[] = {
      {128, 100},  // neutral
      {255, 253},  // k = 253: (253 * 255 + 100 * 2) / 255
      {192, 177},  // k = 127: (127 * 255 + 100 * 128) / 255
      {64, 50},    // k = 127: (100 * 127 + 128) / 255
      {0, 1},      // k = 0: (0 + 255) / 255
  };
  for (const auto& c : cases) {
    TestImage region(3, 2, MakePixel(100, 100, 100, 77));
    TestImage map(3, 2, MakePixel(c.mapRed, 128, 128, 255));
    ApplyRelief(region.get(), map.get());
    EXPECT_EQ(region.At(2, 1), MakePixel(c.expected, c.expected, c.expected, 77))
        << "map red " << c.mapRed;
  }
  TestImage region(3, 2, MakePixel(100, 100, 100, 77)), narrow(2, 2, MakePixel(255, 0, 0));
  ApplyRelief(region.get(), narrow.get());
  EXPECT_EQ(region.At(0, 0), MakePixel(100, 100, 100, 77)) << "sizes differ: unchanged";
}

TEST(LowerExtension, TakenFromTheFileName) {
  EXPECT_EQ(LowerExtension("/pics/Logo.ICO"), ".ico");
  EXPECT_EQ(LowerExtension("/pics.d/logo"), "");
  EXPECT_EQ(LowerExtension("logo.tar.Png"), ".png");
}

}  // namespace
}  // namespace velmora::imaging::watermark
