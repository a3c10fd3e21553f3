/*
 * Checks whole-picture pixel operations on 32- and 24-bit pictures: channel swaps and sets, fills
 * and clears, grey and brightness, and the walks that call a callback for each pixel or each pair
 * of pixels. Each case starts from a fresh fixture picture and compares pixels in memory order.
 */
#include "plugins/rasterkit/pixel_operations.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/rasterkit/picture_fixture.h"

namespace velmora::rasterkit {
namespace {

using testing::MakePicture;
using testing::Picture24;

TEST(PixelOperationsTest, WholePictureChanges) {
  // The expected rows show that red set to 0x1ff stores 0xff, that clear writes opaque black
  // rather than zero, and that a negative brightness leaves alpha alone.
  struct Case {
    const char* name;
    // The captureless lambdas below convert to this plain function pointer.
    void (*apply)(DibImage*);
    std::vector<uint32_t> expected;
  };
  // Input pixels: 0x80c86432 (alpha 128, red 200, green 100, blue 50) and 0x00010203.
  const Case cases[] = {
      {"swap red and blue",
       [](DibImage* i) { Services()->SwapRedBlue32(i); },
       {0x803264c8u, 0x00030201u}},
      {"clear", [](DibImage* i) { Services()->ClearImage32(i); }, {0xff000000u, 0xff000000u}},
      {"fill",
       [](DibImage* i) { Services()->FillImage32(i, 0x12345678u); },
       {0x12345678u, 0x12345678u}},
      {"red", [](DibImage* i) { Services()->SetRedChannel(i, 0x1ff); }, {0x80ff6432u, 0x00ff0203u}},
      {"green", [](DibImage* i) { Services()->SetGreenChannel(i, 7); }, {0x80c80732u, 0x00010703u}},
      {"blue", [](DibImage* i) { Services()->SetBlueChannel(i, 9); }, {0x80c86409u, 0x00010209u}},
      {"alpha",
       [](DibImage* i) { Services()->SetAlphaChannel(i, 255); },
       {0xffc86432u, 0xff010203u}},
      // (50 + 100 + 200) / 3 = 116; (3 + 2 + 1) / 3 = 2.
      {"grey", [](DibImage* i) { Services()->ToGreyAverage(i); }, {0x80747474u, 0x00020202u}},
      // × 1.5 limited to 255, fraction dropped: 300 → 255, 150, 75; 1.5, 3, 4.5 → 1, 3, 4.
      {"brighter",
       [](DibImage* i) { Services()->ScaleBrightness(i, 1.5f); },
       {0x80ff964bu, 0x00010304u}},
      {"darker than nothing",
       [](DibImage* i) { Services()->ScaleBrightness(i, -2.0f); },
       {0x80000000u, 0x00000000u}},
  };
  for (const Case& c : cases) {
    // The picture is rebuilt for each case, so no case sees an earlier one's changes.
    auto picture = MakePicture(2, 1, {0x80c86432u, 0x00010203u});
    c.apply(picture.get());
    EXPECT_EQ(testing::AllPixels(picture.get()), c.expected) << c.name;
  }
}

TEST(PixelOperationsTest, TwentyFourBitFillsLeaveThePadding) {
  Picture24 picture(Services()->CreateImage24(1, 2, nullptr));
  Services()->FillImage24(picture.get(), 0xff102030u);
  // Each 1-pixel row holds blue, green, red and a zero pad byte; the fill's top byte 0xff is not
  // stored.
  const uint8_t filled[8] = {0x30, 0x20, 0x10, 0, 0x30, 0x20, 0x10, 0};
  EXPECT_EQ(std::vector<uint8_t>(Bytes(picture.get()), Bytes(picture.get()) + 8),
            std::vector<uint8_t>(filled, filled + 8));
  // 2 matches the picture's pixel count.
  EXPECT_EQ(Services()->SwapRedBlue24(picture.get()), 2);
  EXPECT_EQ(Bytes(picture.get())[0], 0x10);
  EXPECT_EQ(Bytes(picture.get())[2], 0x30);
  // Unlike the 32-bit clear, this zeroes every byte, pad bytes included.
  Services()->ClearImage24(picture.get());
  EXPECT_EQ(std::vector<uint8_t>(Bytes(picture.get()), Bytes(picture.get()) + 8),
            std::vector<uint8_t>(8, 0));
}

TEST(PixelOperationsTest, WalksVisitEveryPixelInOrder) {
  auto picture = testing::MakeNumberedPicture(3, 2);
  std::vector<uint32_t> seen;
  // The result is the value returned by the last call, which is made for pixel (2, 1), the last
  // one in memory order.
  const int32_t last = Services()->ForEachPixel32WithData(
      picture.get(),
      [](uint32_t* p, void* data) -> int32_t {
        static_cast<std::vector<uint32_t>*>(data)->push_back(*p);
        // Masking to 24 bits keeps the value non-negative as an int32_t.
        return static_cast<int32_t>(*p & 0xffffff);
      },
      &seen);
  EXPECT_EQ(seen, testing::AllPixels(picture.get()));
  EXPECT_EQ(last, static_cast<int32_t>(MakePixel(2, 1, 7) & 0xffffff));
  EXPECT_EQ(Services()->ForEachPixel32(picture.get(),
                                       [](uint32_t* p) -> int32_t {
                                         *p = 1;
                                         return 5;
                                       }),
            5);
  EXPECT_EQ(testing::AllPixels(picture.get()), std::vector<uint32_t>(6, 1));

  Picture24 image24(Services()->CreateImage24(3, 2, nullptr));
  // The expected 6 matches the 3 × 2 pixel count, while every call returned 0.
  EXPECT_EQ(Services()->ForEachPixel24(image24.get(),
                                       [](uint8_t* p) -> int32_t {
                                         p[1] = 9;
                                         return 0;
                                       }),
            6);
  // Row24Bytes(3) is the padded stride of the second row, so byte 1 is the green byte of its first
  // pixel.
  EXPECT_EQ(Bytes(image24.get())[1 + Row24Bytes(3)], 9);
}

TEST(PixelOperationsTest, PairWalksNeedEqualSizes) {
  auto first = testing::MakeNumberedPicture(2, 2);
  auto second = MakePicture(2, 2, 0u);
  auto other = MakePicture(2, 3, 0u);
  auto copy = [](uint32_t* a, uint32_t* b) -> int32_t {
    *b = *a;
    return 0;
  };
  // A size mismatch gives 0; equal sizes give 1 and copy every pixel.
  EXPECT_EQ(Services()->ForEachPair32(first.get(), other.get(), copy), 0);
  EXPECT_EQ(Services()->ForEachPair32(first.get(), second.get(), copy), 1);
  EXPECT_EQ(testing::AllPixels(second.get()), testing::AllPixels(first.get()));

  Picture24 a(Services()->CreateImage24(2, 2, nullptr));
  Picture24 b(Services()->CreateImage24(3, 2, nullptr));
  int calls = 0;
  auto count = [](uint8_t*, uint8_t*, void* data) -> int32_t {
    ++*static_cast<int*>(data);
    return 0;
  };
  EXPECT_EQ(Services()->ForEachPair24WithData(a.get(), b.get(), count, &calls), 0);
  EXPECT_EQ(Services()->ForEachPair24WithData(a.get(), a.get(), count, &calls), 1);
  // Four calls come from the equal-size walk over 2 × 2 pixels, so the mismatched walk made none.
  EXPECT_EQ(calls, 4);
}

}  // namespace
}  // namespace velmora::rasterkit
