#include "imaging/sharpen.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace velmora::imaging {
namespace {

// A picture block of our own: the sharpen only touches pixels in place.
class TestPicture {
 public:
  TestPicture(int32_t width, int32_t height, uint32_t fill)
      : bytes_(sizeof(BitmapInfoHeader) + 4 * size_t(width) * size_t(height)) {
    BitmapInfoHeader header{40, width, height, 1, 32, 0, 0, 0, 0, 0, 0};
    std::memcpy(bytes_.data(), &header, sizeof header);
    for (int32_t i = 0; i < width * height; ++i) Pixels(Image())[i] = fill;
  }
  DibImage* Image() { return reinterpret_cast<DibImage*>(bytes_.data()); }
  // Top-down coordinates; rows are stored bottom-up.
  uint32_t& At(int32_t x, int32_t y) {
    return Pixels(Image())[(Height(Image()) - 1 - y) * Width(Image()) + x];
  }

 private:
  std::vector<uint8_t> bytes_;
};

constexpr uint32_t kWhite = MakePixel(255, 255, 255);
constexpr uint32_t kDark = MakePixel(100, 100, 100);

TEST(Sharpen, BlendWeights) {
  const struct {
    float opacity;
    int32_t weight;
  } cases[] = {{0.0f, 0}, {0.12f, 30}, {0.999f, 254}, {1.0f, 255}, {-1.0f, 0}, {7.0f, 255}};
  for (const auto& c : cases) EXPECT_EQ(SharpenBlendWeight(c.opacity), c.weight) << c.opacity;
}

TEST(Sharpen, DarkPixelOnWhiteAtEachOpacity) {
  // The kernel drives the centre below 0 and its neighbours above 255; both clamp.
  // Centre sharpened: 9 x 100 - 8 x 255 < 0 -> 0; neighbours: 9 x 255 - 7 x 255 - 100
  // = 410 -> 255; alpha stays 255 everywhere.
  const struct {
    float opacity;
    uint32_t centre;
  } cases[] = {
      {0.0f, kDark},
      {0.12f, MakePixel(88, 88, 88)},  // (100 x 225 + 0 x 30) / 255
      {0.999f, MakePixel(0, 0, 0)},    // (100 x 1) / 255
      {1.0f, MakePixel(0, 0, 0)},
  };
  for (const auto& c : cases) {
    TestPicture picture(3, 3, kWhite);
    picture.At(1, 1) = kDark;
    SharpenImage(picture.Image(), c.opacity);
    EXPECT_EQ(picture.At(1, 1), c.centre) << c.opacity;
    EXPECT_EQ(picture.At(0, 0), kWhite) << c.opacity;
    EXPECT_EQ(picture.At(2, 1), kWhite) << c.opacity;
  }
}

TEST(Sharpen, EdgeNeighboursAreRepeated) {
  // A step from 0 to 200 across a 4 x 1 picture: the outside repeats the edge, so only
  // the two pixels at the step change. Alpha is sharpened like the colours.
  TestPicture picture(4, 1, 0);
  const uint32_t low = MakePixel(0, 0, 0, 100);
  const uint32_t high = MakePixel(200, 200, 200, 100);
  picture.At(0, 0) = low;
  picture.At(1, 0) = low;
  picture.At(2, 0) = high;
  picture.At(3, 0) = high;
  SharpenImage(picture.Image(), 1.0f);
  // Pixel 1: 9 x 0 - 3 x 200 (column 2 in rows above, at and below) -> 0.
  // Pixel 2: 9 x 200 - 3 x 0 - 5 x 200 = 800 -> 255.
  EXPECT_EQ(picture.At(0, 0), low);
  EXPECT_EQ(picture.At(1, 0), low);
  EXPECT_EQ(picture.At(2, 0), MakePixel(255, 255, 255, 100));
  EXPECT_EQ(picture.At(3, 0), high);
}

TEST(Sharpen, UniformPictureIsUnchanged) {
  for (float opacity : {0.12f, 0.5f, 1.0f}) {
    TestPicture picture(5, 4, MakePixel(10, 120, 240, 77));
    SharpenImage(picture.Image(), opacity);
    for (int32_t y = 0; y < 4; ++y) {
      for (int32_t x = 0; x < 5; ++x) ASSERT_EQ(picture.At(x, y), MakePixel(10, 120, 240, 77));
    }
  }
}

TEST(Sharpen, DisabledSettingsDoNothing) {
  TestPicture picture(3, 3, kWhite);
  picture.At(1, 1) = kDark;
  ApplySharpen(picture.Image(), SharpenSettings{0, 1.0f});
  EXPECT_EQ(picture.At(1, 1), kDark);
  ApplySharpen(picture.Image(), SharpenSettings{1, 1.0f});
  EXPECT_EQ(picture.At(1, 1), MakePixel(0, 0, 0));
}

}  // namespace
}  // namespace velmora::imaging
