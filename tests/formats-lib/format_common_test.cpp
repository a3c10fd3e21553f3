// The helpers every format library shares: the fitted-size rule, the upright placement
// of decoded rows, and the palette quantiser.
#include <gtest/gtest.h>

#include <set>

#include "host/image_file_services.h"
#include "plugins/formats/common/fit_size.h"
#include "plugins/formats/common/oriented_raster.h"
#include "plugins/formats/common/palette_quantiser.h"

namespace velmora::formats {
namespace {

struct FitCase {
  int32_t pictureWidth, pictureHeight;
  int32_t width, height, mode;
  int32_t wantWidth, wantHeight, wantMode;
};

TEST(FitRequestedSizeTest, GivesTheStatedSizes) {
  const FitCase cases[] = {
      {400, 300, 100, 100, 1, 100, 75, 1},   // fit inside
      {400, 300, 800, 800, 3, 400, 300, 3},  // never enlarge
      {400, 300, 800, 100, 3, 133, 100, 3},  // one side too small: fit inside
      {400, 300, 800, 800, 1, 800, 600, 1},  // mode 1 enlarges
      {400, 300, 100, 100, 2, 100, 100, 2},  // exactly the request
      {400, 300, 200, 0, 1, 200, 150, 1},    // missing height from the width
      {400, 300, 0, 150, 1, 200, 150, 1},    // missing width from the height
      {400, 300, 0, 0, 1, 0, 0, 0},          // nothing asked
      {400, 300, 100, 100, 0, 100, 100, 0},  // mode 0 asks nothing
      {10000, 10, 1, 0, 1, 1, 1, 1},         // a fit of 0 is raised to 1
      {10000, 10, 10, 10, 2, 10, 10, 2},      {3, 7, 5, 5, 1, 2, 5, 1},  // truncation, not rounding
      {6000, 4000, 320, 240, 1, 320, 213, 1},  // the limiting width stays whole
      {4000, 6000, 240, 320, 1, 213, 320, 1},  // the limiting height stays whole
      {240, 180, 50, 0, 1, 50, 37, 1},         // a given width stays with a derived height
  };
  for (const FitCase& c : cases) {
    ImageInfo info;
    info.width = c.pictureWidth;
    info.height = c.pictureHeight;
    int32_t w = c.width, h = c.height, mode = c.mode;
    FitRequestedSize(info, w, h, mode);
    SCOPED_TRACE(testing::Message() << c.pictureWidth << "x" << c.pictureHeight << " asked "
                                    << c.width << "x" << c.height << " mode " << c.mode);
    EXPECT_EQ(mode, c.wantMode);
    if (c.wantMode != 0) {
      EXPECT_EQ(w, c.wantWidth);
      EXPECT_EQ(h, c.wantHeight);
    }
  }
}

// The libraries carry their own copy of the host's rule; both must make the same sizes.
TEST(FitRequestedSizeTest, AgreesWithTheHost) {
  const std::pair<int32_t, int32_t> pictures[] = {{1, 1},      {400, 300}, {300, 400},
                                                  {10000, 10}, {7, 3},     {6000, 4000}};
  const int32_t requests[] = {0, 1, 2, 75, 100, 320, 799, 30000};
  for (const auto& [pictureWidth, pictureHeight] : pictures) {
    ImageInfo info;
    info.width = pictureWidth;
    info.height = pictureHeight;
    for (const int32_t width : requests) {
      for (const int32_t height : requests) {
        for (int32_t mode = 0; mode <= 3; ++mode) {
          int32_t w = width, h = height, m = mode;
          int32_t hostW = width, hostH = height, hostM = mode;
          FitRequestedSize(info, w, h, m);
          host::FitRequestedSize(info, hostW, hostH, hostM);
          ASSERT_EQ(m, hostM);
          if (m == 0) continue;
          ASSERT_EQ(std::make_pair(w, h), std::make_pair(hostW, hostH))
              << pictureWidth << "x" << pictureHeight << " asked " << width << "x" << height
              << " mode " << mode;
        }
      }
    }
  }
}

TEST(FitRequestedSizeTest, PictureWithoutSizeMakesNothing) {
  ImageInfo info;  // 0 x 0: no division by zero
  int32_t w = 100, h = 0, mode = 1;
  FitRequestedSize(info, w, h, mode);
  EXPECT_EQ(mode, 0);
}

// A stored 3 x 2 picture whose pixels are numbered 1..6 row by row from the top-left,
// placed upright; the expected pictures are written as seen, top row first.
TEST(OrientedRowWriterTest, PlacesEveryOrientationUpright) {
  struct Case {
    int orientation;
    int32_t width, height;
    std::vector<uint8_t> seen;
  };
  const Case cases[] = {
      {1, 3, 2, {1, 2, 3, 4, 5, 6}}, {2, 3, 2, {3, 2, 1, 6, 5, 4}},
      {3, 3, 2, {6, 5, 4, 3, 2, 1}}, {4, 3, 2, {4, 5, 6, 1, 2, 3}},
      {5, 2, 3, {1, 4, 2, 5, 3, 6}}, {6, 2, 3, {4, 1, 5, 2, 6, 3}},
      {7, 2, 3, {6, 3, 5, 2, 4, 1}}, {8, 2, 3, {3, 6, 2, 5, 1, 4}},
      {0, 3, 2, {1, 2, 3, 4, 5, 6}},  // unknown values count as 1
  };
  for (const int pixelBytes : {4, 3}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message()
                   << "orientation " << c.orientation << ", " << pixelBytes << " bytes a pixel");
      // Rows padded as an Image24 would be, to show the stride is honoured.
      const int64_t stride = pixelBytes == 4 ? 4 * c.width : Row24Bytes(c.width);
      std::vector<uint8_t> memory(size_t(stride) * c.height, 0xee);
      const RasterView view{memory.data(), c.width, c.height, stride, pixelBytes};
      const OrientedRowWriter writer(view, c.orientation);
      ASSERT_EQ(writer.sourceWidth(), 3);
      ASSERT_EQ(writer.sourceHeight(), 2);
      for (int32_t y = 0; y < 2; ++y) {
        std::vector<uint8_t> row;
        for (int32_t x = 0; x < 3; ++x) row.insert(row.end(), pixelBytes, uint8_t(y * 3 + x + 1));
        if (uint8_t* direct = writer.DirectRow(y)) {
          std::copy(row.begin(), row.end(), direct);
        } else {
          writer.PutRow(y, row.data());
        }
      }
      std::vector<uint8_t> seen;
      for (int32_t y = 0; y < c.height; ++y) {
        const uint8_t* storedRow = memory.data() + (c.height - 1 - y) * stride;  // bottom-up
        for (int32_t x = 0; x < c.width; ++x) {
          for (int b = 1; b < pixelBytes; ++b) {
            ASSERT_EQ(storedRow[x * pixelBytes + b], storedRow[x * pixelBytes]);
          }
          seen.push_back(storedRow[x * pixelBytes]);
        }
      }
      EXPECT_EQ(seen, c.seen);
      if (pixelBytes == 3) {
        // Padding bytes stay untouched.
        for (int32_t y = 0; y < c.height; ++y) {
          for (int64_t b = 3 * c.width; b < stride; ++b) EXPECT_EQ(memory[y * stride + b], 0xee);
        }
      }
    }
  }
}

std::vector<uint32_t> Stripes(int32_t width, int32_t height, const std::vector<uint32_t>& colours) {
  std::vector<uint32_t> pixels(size_t(width) * height);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = colours[(i / 3) % colours.size()];
  return pixels;
}

TEST(PaletteQuantiserTest, FewColoursComeBackExactly) {
  const std::vector<uint32_t> colours = {MakePixel(255, 0, 0), MakePixel(0, 128, 255),
                                         MakePixel(12, 34, 56), MakePixel(250, 250, 250),
                                         MakePixel(0, 0, 0)};
  const std::vector<uint32_t> pixels = Stripes(31, 9, colours);
  const auto result = QuantisePicture(pixels.data(), 31, 9);
  ASSERT_TRUE(result.has_value());
  ASSERT_EQ(result->indices.size(), pixels.size());
  EXPECT_LE(result->palette.size(), 256u);
  for (size_t i = 0; i < pixels.size(); ++i) {
    ASSERT_LT(result->indices[i], result->palette.size());
    ASSERT_EQ(result->palette[result->indices[i]], pixels[i]) << "pixel " << i;
  }
}

TEST(PaletteQuantiserTest, ManyColoursFitTheLimit) {
  std::vector<uint32_t> pixels(64 * 64);
  for (uint32_t i = 0; i < pixels.size(); ++i) {
    pixels[i] = MakePixel(i & 0xff, (i * 7) & 0xff, (i >> 4) & 0xff, i & 0xff);  // alpha varies
  }
  for (const int limit : {2, 16, 256}) {
    const auto result =
        QuantisePicture(pixels.data(), 64, 64, {limit, 1.0f, PaletteAlpha::kIgnore});
    ASSERT_TRUE(result.has_value());
    EXPECT_LE(result->palette.size(), size_t(limit));
    std::set<uint8_t> used(result->indices.begin(), result->indices.end());
    EXPECT_LT(*used.rbegin(), result->palette.size());
    for (const uint32_t colour : result->palette) EXPECT_EQ(colour >> 24, 255u);  // alpha ignored
  }
}

TEST(PaletteQuantiserTest, KeepsAlphaWhenAsked) {
  const std::vector<uint32_t> pixels =
      Stripes(12, 4, {MakePixel(10, 20, 30, 0), MakePixel(200, 100, 50, 255)});
  const auto result = QuantisePicture(pixels.data(), 12, 4, {256, 1.0f, PaletteAlpha::kKeep});
  ASSERT_TRUE(result.has_value());
  for (size_t i = 0; i < pixels.size(); ++i) {
    EXPECT_EQ(result->palette[result->indices[i]] >> 24, pixels[i] >> 24);
  }
}

TEST(PaletteQuantiserTest, RefusesPicturesWithoutPixels) {
  const uint32_t pixel = 0;
  EXPECT_FALSE(QuantisePicture(&pixel, 0, 1).has_value());
  EXPECT_FALSE(QuantisePicture(&pixel, 1, -1).has_value());
  EXPECT_FALSE(QuantisePicture(nullptr, 1, 1).has_value());
  EXPECT_FALSE(QuantisePicture(&pixel, 1 << 15, 1 << 15).has_value());  // beyond the pixel limit
}

}  // namespace
}  // namespace velmora::formats
