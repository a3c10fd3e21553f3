// The text watermark's geometry and alpha rules.
#include <gtest/gtest.h>

#include "imaging/watermark/text_watermark.h"

namespace velmora::imaging::watermark {
namespace {

TEST(TextBox, DefaultMarginsAroundTheText) {
  const WatermarkSettings settings;
  // A 100 x 16 text at (200, 150): box 112 x 21, one pixel lower than the margins.
  const BoxPlacement box = PlaceTextBox(settings, 400, {200, 150}, 100, 16);
  // Default margins are 6 left and right, 3 top and 2 bottom: x is 200 - 6, width 6 + 100 + 6 =
  // 112 and height 3 + 16 + 2 = 21, yet the box starts only 2 above the text.
  EXPECT_EQ(box.x, 200 - 6);
  EXPECT_EQ(box.y, 150 - 2);
  EXPECT_EQ(box.width, 112);
  EXPECT_EQ(box.height, 21);
}

TEST(TextBox, FitToWidthSpansThePicture) {
  WatermarkSettings settings;
  settings.fitToWidth = 1;
  // The text's x, even a negative one, is ignored: the box takes the picture's full 400, while y
  // and height follow the margins as before.
  for (MarkPoint at : {MarkPoint{290, 10}, MarkPoint{0, 0}, MarkPoint{-40, 70}}) {
    const BoxPlacement box = PlaceTextBox(settings, 400, at, 100, 16);
    EXPECT_EQ(box.x, 0);
    EXPECT_EQ(box.width, 400);
    EXPECT_EQ(box.y, at.y - 2);
    EXPECT_EQ(box.height, 21);
  }
}

TEST(TextBox, SizesAreAbsoluteAndZeroMeansNoBox) {
  WatermarkSettings settings;
  settings.marginLeft = settings.marginRight = settings.marginTop = settings.marginBottom = 0;
  EXPECT_EQ(PlaceTextBox(settings, 400, {}, 0, 16).width, 0);
  EXPECT_EQ(PlaceTextBox(settings, 400, {}, 30, 0).height, 0);
  // A negative margin is summed with the other margins and the text width before the absolute
  // value is taken.
  settings.marginLeft = -50;
  const BoxPlacement box = PlaceTextBox(settings, 400, {}, 30, 16);
  EXPECT_EQ(box.width, 20);  // |-50 + 0 + 30|
}

TEST(TextBox, BoxAlphaFromOpacity) {
  struct Case {
    float opacity;
    uint32_t alpha;
  };
  // The opacity times 255 is truncated: 0.5 gives 127.5, so 127, and 0.25 gives 63.75, so 63.
  for (const Case c : {Case{0.5f, 127}, Case{1.0f, 255}, Case{0.0f, 0}, Case{0.25f, 63}}) {
    WatermarkSettings settings;
    settings.backgroundOpacity = c.opacity;
    settings.backgroundColor = ColourValue(0x12, 0x34, 0x56);
    EXPECT_EQ(BoxPixel(settings), MakePixel(0x12, 0x34, 0x56, c.alpha)) << c.opacity;
  }
}

TEST(TextBox, CapMaskScalesAlpha) {
  struct Case {
    uint32_t alpha, maskRed, expected;
  };
  // The results fit alpha times mask over 255, rounded down: 127 x 254 / 255 is 126.5, so 126, and
  // 1 x 254 / 255 gives 0.
  const Case cases[] = {{255, 255, 255}, {127, 255, 127}, {255, 0, 0},
                        {255, 128, 128}, {127, 254, 126}, {1, 254, 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(MaskedAlpha(c.alpha, c.maskRed), c.expected) << c.alpha << " x " << c.maskRed;
  }
}

TEST(TextImage, AlphaFromOpacityAndCoverage) {
  struct Case {
    int32_t opacity;
    uint32_t coverage, expected;
  };
  // Full opacity over full coverage peaks at 254, not 255; 80 % gives 203, and half opacity or
  // half coverage gives 127.
  const Case cases[] = {{100, 255, 254}, {100, 0, 0},    {100, 128, 127},
                        {80, 255, 203},  {50, 255, 127}, {0, 255, 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(TextAlpha(c.opacity, c.coverage), c.expected) << c.opacity << "% " << c.coverage;
  }
}

TEST(TextPosition, EmptyTextOrExtentGivesOrigin) {
  const WatermarkSettings settings;  // Right-Bottom, 10, 10
  // Right-Bottom with offsets 10: 400 - 10 - 100 = 290 and 300 - 10 - 16 = 274.
  EXPECT_EQ(TextPosition(settings, 400, 300, "Ann", {100, 16}), (MarkPoint{290, 274}));
  // Empty text, an empty extent or a picture of width 0 each place the text at the origin.
  EXPECT_EQ(TextPosition(settings, 400, 300, "", {100, 16}), MarkPoint{});
  EXPECT_EQ(TextPosition(settings, 400, 300, "Ann", {0, 16}), MarkPoint{});
  EXPECT_EQ(TextPosition(settings, 0, 300, "Ann", {100, 16}), MarkPoint{});
}

TEST(WatermarkSettings, Defaults) {
  const WatermarkSettings s;
  EXPECT_EQ(s.logoPath, "");
  EXPECT_EQ(s.logoAnchor, kAnchorRightBottom);
  EXPECT_EQ(s.logoOpacity, 80);
  EXPECT_EQ(s.logoOffsetX, 10);
  EXPECT_EQ(s.logoOffsetY, 10);
  EXPECT_EQ(s.logoEmboss, 0);
  EXPECT_EQ(s.logoIconIndex, 0);
  EXPECT_EQ(s.watermarkText, "");
  EXPECT_EQ(s.textFont, imaging::text::DefaultFontSpec());
  EXPECT_EQ(s.textColor, 0u);
  EXPECT_EQ(s.textOpacity, 80);
  EXPECT_EQ(s.textAnchor, kAnchorRightBottom);
  EXPECT_EQ(s.backgroundEnabled, 1);
  EXPECT_EQ(s.backgroundColor, 0xFFFFFFu);
  EXPECT_EQ(s.marginLeft, 6);
  EXPECT_EQ(s.marginRight, 6);
  EXPECT_EQ(s.marginTop, 3);
  EXPECT_EQ(s.marginBottom, 2);
  EXPECT_EQ(s.roundCorners, 1);
  EXPECT_EQ(s.backgroundOpacity, 0.5f);
  EXPECT_EQ(s.dateSource, kDateOfFile);
  EXPECT_EQ(s.fitToWidth, 0);
  EXPECT_EQ(s.liveUpdate, 1);
  // Each call returns the same pointer, so all callers share one settings object.
  EXPECT_EQ(GetWatermarkSettings(), GetWatermarkSettings());
}

}  // namespace
}  // namespace velmora::imaging::watermark
