/*
 * Checks the arithmetic of crop rectangles held as fractions of the picture. ComputeSmartRect
 * centres the target's proportions and leaves its output alone when a size is missing.
 * TurnRectRight and TurnRectLeft carry a rectangle into a quarter-turned picture, given the size
 * before the turn, and must round-trip within two pixels. IsWholePicture is an exact test and
 * ToPixelRect truncates each edge. The second group checks how the crop preview sizes the target
 * and where it draws the guides.
 */
#include "imaging/crop.h"

#include <gtest/gtest.h>

#include <cmath>

#include "imaging/crop_preview.h"

namespace velmora::imaging {
namespace {

struct SmartCase {
  int32_t displayedWidth, displayedHeight, targetWidth, targetHeight;
  CropRect expected;
};

// Traced for 101 x 51: the square side is 51, half of it truncates to 25, and the centres are 101
// / 2 = 50 and 51 / 2 = 25, so x runs 25 to 75 and y runs 0 to 50. For 500 x 500 at 1 : 3, the
// width is 166.67, half truncates to 83 and the centre is 250, giving 167 to 333.
TEST(SmartRect, CentresTheTargetProportions) {
  const SmartCase cases[] = {
      // Portrait picture, wide target: the height is cut.
      {300, 400, 200, 100, {0.0f, 125.0f / 400, 1.0f, 275.0f / 400}},
      // Landscape picture (or the portrait one turned), square target: the width is cut.
      {400, 300, 100, 100, {50.0f / 400, 0.0f, 350.0f / 400, 1.0f}},
      // Same proportions: the whole picture.
      {640, 480, 320, 240, {0.0f, 0.0f, 1.0f, 1.0f}},
      // Odd sizes: halves truncate before dividing.
      {101, 51, 10, 10, {25.0f / 101, 0.0f, 75.0f / 101, 50.0f / 51}},
      // Tall target on a square picture.
      {500, 500, 100, 300, {167.0f / 500, 0.0f, 333.0f / 500, 1.0f}},
  };
  for (const SmartCase& c : cases) {
    CropRect rect{9, 9, 9, 9};
    ASSERT_TRUE(ComputeSmartRect(c.displayedWidth, c.displayedHeight, c.targetWidth, c.targetHeight,
                                 &rect));
    EXPECT_EQ(rect, c.expected) << c.displayedWidth << "x" << c.displayedHeight << " for "
                                << c.targetWidth << "x" << c.targetHeight;
  }
}

TEST(SmartRect, LeavesTheRectangleWithoutSizes) {
  // A zero picture width, a zero target width and a negative target height must each fail.
  const int32_t sizes[][4] = {{0, 100, 10, 10}, {100, 100, 0, 10}, {100, 100, 10, -1}};
  for (const auto& s : sizes) {
    CropRect rect{0.25f, 0.25f, 0.75f, 0.75f};
    EXPECT_FALSE(ComputeSmartRect(s[0], s[1], s[2], s[3], &rect));
    EXPECT_EQ(rect, (CropRect{0.25f, 0.25f, 0.75f, 0.75f}));
  }
}

TEST(TurnRect, OneTurnMovesTheEdges) {
  // A 400 x 300 picture with the left quarter cut off; turned right it is 300 x 400
  // and the cut is now at the top.
  const CropRect right = TurnRectRight({0.25f, 0.0f, 1.0f, 1.0f}, 400, 300);
  EXPECT_EQ(right, (CropRect{0.0f, 0.25f, 1.0f, 1.0f}));
  const CropRect left = TurnRectLeft({0.25f, 0.0f, 1.0f, 1.0f}, 400, 300);
  EXPECT_EQ(left, (CropRect{0.0f, 0.0f, 1.0f, 0.75f}));
}

// After each right turn the width and height are swapped so the next call gets the turned size;
// the two left turns pass the sizes in turn as well, making a half turn. The edges must stay
// exactly at 0 and 1, with no drift.
TEST(TurnRect, WholePictureStaysWholeUnderAnyTurn) {
  const int32_t sizes[][2] = {{400, 300}, {7, 1000}, {3, 3}, {6000, 4000}};
  for (const auto& s : sizes) {
    CropRect rect;
    int32_t w = s[0], h = s[1];
    for (int turn = 0; turn < 5; ++turn) {
      rect = TurnRectRight(rect, w, h);
      std::swap(w, h);
      EXPECT_TRUE(IsWholePicture(rect));
      rect = TurnRectLeft(TurnRectLeft(rect, w, h), h, w);
      EXPECT_TRUE(IsWholePicture(rect));
    }
  }
}

// The tolerance is in pixels: the fractional error times the width or height must be at most 2.
TEST(TurnRect, RoundTripsWithinTwoPixels) {
  const struct {
    int32_t width, height;
    CropRect rect;
  } cases[] = {
      {400, 300, {0.1f, 0.2f, 0.9f, 0.7f}},
      {300, 400, {0.0f, 125.0f / 400, 1.0f, 275.0f / 400}},
      {1001, 333, {0.333f, 0.111f, 0.777f, 0.999f}},
      {17, 5000, {0.5f, 0.01f, 0.51f, 0.02f}},
  };
  for (const auto& c : cases) {
    const CropRect rightLeft =
        TurnRectLeft(TurnRectRight(c.rect, c.width, c.height), c.height, c.width);
    const CropRect leftRight =
        TurnRectRight(TurnRectLeft(c.rect, c.width, c.height), c.height, c.width);
    for (const CropRect& back : {rightLeft, leftRight}) {
      EXPECT_LE(std::abs(back.left - c.rect.left) * c.width, 2.0f);
      EXPECT_LE(std::abs(back.right - c.rect.right) * c.width, 2.0f);
      EXPECT_LE(std::abs(back.top - c.rect.top) * c.height, 2.0f);
      EXPECT_LE(std::abs(back.bottom - c.rect.bottom) * c.height, 2.0f);
    }
  }
}

TEST(CropRect, OnlyExactlyTheWholePictureIsNoCrop) {
  EXPECT_TRUE(IsWholePicture({0.0f, 0.0f, 1.0f, 1.0f}));
  EXPECT_FALSE(IsWholePicture({0.0f, 0.0f, 0.9999f, 1.0f}));
  EXPECT_FALSE(IsWholePicture({0.0f, 0.0001f, 1.0f, 1.0f}));
}

TEST(PixelRect, TruncatesEachEdge) {
  const struct {
    CropRect rect;
    int32_t width, height;
    PixelRect expected;
  } cases[] = {
      {{0.0f, 0.0f, 1.0f, 1.0f}, 400, 300, {0, 0, 400, 300}},
      {{0.125f, 0.0f, 0.875f, 1.0f}, 400, 300, {50, 0, 350, 300}},
      {{0.1f, 0.1f, 0.9f, 0.9f}, 33, 7, {3, 0, 29, 6}},
      {{0.9999f, 0.5f, 1.0f, 0.5f}, 1000, 10, {999, 5, 1000, 5}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ToPixelRect(c.rect, c.width, c.height), c.expected);
  }
}

}  // namespace
}  // namespace velmora::imaging

namespace velmora::imaging {
namespace {

// A target larger than the preview is scaled down to fit, keeping its shape and truncating: 320 x
// 240 in 50 x 100 gives a width of 50 and a height of 240 * 50 / 320 = 37.5, so 37.
TEST(CropPreview, TargetSizeLimitedByThePreview) {
  const struct {
    int32_t tw, th, pw, ph, w, h;
  } cases[] = {
      {80, 60, 100, 100, 80, 60},     // fits: shown at the target size
      {320, 240, 100, 100, 100, 75},  // wide target
      {100, 300, 100, 100, 33, 100},  // tall target
      {320, 240, 50, 100, 50, 37},    // narrow preview
      {240, 320, 100, 50, 37, 50},    // low preview
  };
  for (const auto& c : cases) {
    int32_t w = 0, h = 0;
    CropPreviewTargetSize(c.tw, c.th, c.pw, c.ph, &w, &h);
    EXPECT_EQ(w, c.w) << c.tw << "x" << c.th << " in " << c.pw << "x" << c.ph;
    EXPECT_EQ(h, c.h) << c.tw << "x" << c.th << " in " << c.pw << "x" << c.ph;
  }
}

TEST(CropPreview, GuideLinesAroundTheCentredTarget) {
  // The expected guides lie 105 apart across and 55 apart down, around the centred 100 x 50 target
  // in a 210 x 180 preview.
  const CropPreviewGuides guides = GuidesFor(210, 180, 100, 50);
  EXPECT_EQ(guides.left, 52);
  EXPECT_EQ(guides.right, 157);
  EXPECT_EQ(guides.top, 62);
  EXPECT_EQ(guides.bottom, 117);
}

}  // namespace
}  // namespace velmora::imaging
