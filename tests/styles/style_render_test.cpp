// Framing thumbnails with styles: effect order, placement of pieces, shading values,
// the shadow frame arithmetic and the final composite over the background.
#include "imaging/styles/style_render.h"

#include <gtest/gtest.h>

#include "imaging/styles/piece_drawing.h"
#include "imaging/styles/style_library.h"
#include "imaging/styles/style_settings.h"
#include "tests/styles/style_test_support.h"

namespace velmora::imaging {
namespace {

using styles_test::Alpha;
using styles_test::Blue;
using styles_test::Filled;
using styles_test::Green;
using styles_test::MakePicture;
using styles_test::PixelAt;
using styles_test::Red;

constexpr uint32_t kBackground = 0x102030;  // colour value: red 0x30, green 0x20, blue 0x10
constexpr uint32_t kBackgroundPixel = 0xFF302010;
constexpr uint32_t kPicture = 0xFFC86432;  // red 200, green 100, blue 50

// A grey piece: only its red value matters to alpha and shading.
uint32_t Grey(uint32_t v) { return MakePixel(v, v, v); }

void SetPiece(ThumbnailStyle& style, int part, int piece, DibImagePtr image) {
  style.parts[part].rects[piece] = {0, 0, Width(image.get()), Height(image.get())};
  style.parts[part].pieces[piece] = std::move(image);
}

// Gives every piece of a part the same colour, with corners c x c and edges t thick and
// `along` long.
void FillPart(ThumbnailStyle& style, int part, int c, int t, int along, uint32_t colour) {
  for (int corner = kTopLeft; corner <= kBottomRight; ++corner)
    SetPiece(style, part, corner, Filled(c, c, colour));
  SetPiece(style, part, kLeftEdge, Filled(t, along, colour));
  SetPiece(style, part, kRightEdge, Filled(t, along, colour));
  SetPiece(style, part, kTopEdge, Filled(along, t, colour));
  SetPiece(style, part, kBottomEdge, Filled(along, t, colour));
}

// Corner mask keeps everything, neutral bevel, no shadow, soft border fully opaque.
std::unique_ptr<ThumbnailStyle> NeutralStyle() {
  auto style = std::make_unique<ThumbnailStyle>();
  FillPart(*style, kPartCornerMask, 3, 2, 4, Grey(255));
  FillPart(*style, kPartBevel, 3, 2, 4, Grey(128));
  FillPart(*style, kPartSoftBorder, 3, 2, 4, Grey(255));
  return style;
}

class StyleRenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    raster_ = styles_test::StagedRaster();
    ASSERT_NE(raster_, nullptr) << "the staged raster services are missing";
    ClearStyleLibrary();
    ResetStyleSettings();
  }
  void TearDown() override {
    ClearStyleLibrary();
    ResetStyleSettings();
  }

  // Installs `style` at index 1 (index 0 holds a neutral style) and selects it.
  void Select(std::unique_ptr<ThumbnailStyle> style, int32_t flags) {
    GetStyleList().push_back(NeutralStyle());
    GetStyleList().push_back(std::move(style));
    GetStyleSelection()->styleIndex = 1;
    GetStyleSelection()->effectFlags = flags;
  }

  DibImagePtr Render(DibImagePtr image, uint32_t background = kBackground) {
    DibImage* raw = image.release();
    RenderStyle(raw, background);
    return DibImagePtr(raw);
  }

  RasterServices* raster_ = nullptr;
};

// The composite of one channel of the picture over the background by alpha a.
uint32_t Over(uint32_t background, uint32_t picture, uint32_t a) {
  return (background * (255 - a) + picture * a) / 255;
}
uint32_t OverPixel(uint32_t background, uint32_t picture, uint32_t a) {
  return MakePixel(Over(Red(background), Red(picture), a),
                   Over(Green(background), Green(picture), a),
                   Over(Blue(background), Blue(picture), a));
}

TEST_F(StyleRenderTest, LeavesThePictureAloneWhenThereIsNothingToDo) {
  struct Case {
    const char* name;
    int32_t index;
    int32_t flags;
  };
  const Case cases[] = {
      {"plain rectangle: style 0 with Original", 0, kEffectOriginal},
      {"style index past the list", 2, kEffectBevelAndShadow},
      {"negative style index", -1, kEffectOriginal},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearStyleLibrary();
    Select(NeutralStyle(), c.flags);
    GetStyleSelection()->styleIndex = c.index;
    DibImagePtr image = Render(Filled(40, 30, 0x00102030));  // fully transparent
    ASSERT_EQ(Width(image.get()), 40);
    EXPECT_EQ(PixelAt(image.get(), 20, 15), 0x00102030u) << "not even composited";
  }
  // Style 0 with any other effect is styled.
  ClearStyleLibrary();
  Select(NeutralStyle(), kEffectBevel | kEffectCornerMask);
  GetStyleSelection()->styleIndex = 0;
  DibImagePtr image = Render(Filled(40, 30, 0x00102030));
  EXPECT_EQ(PixelAt(image.get(), 20, 15), kBackgroundPixel);
}

TEST_F(StyleRenderTest, APictureMustBeLargerThanTheStyleMinimumOnBothSides) {
  auto style = NeutralStyle();
  // Corner mask part: across min(5 + 5, 5 + 5) + 2 = 12; down min(4 + 4, 4 + 4) + 2 = 10.
  for (int corner = kTopLeft; corner <= kBottomRight; ++corner) {
    SetPiece(*style, kPartCornerMask, corner, Filled(5, 4, Grey(255)));
  }
  FillPart(*style, kPartBevel, 20, 2, 4, Grey(128));
  FillPart(*style, kPartShadow, 20, 2, 4, 0);  // a part without rectangles would need only 2
  FillPart(*style, kPartSoftBorder, 20, 2, 4, Grey(255));
  ASSERT_EQ(style->MinimumWidth(), 12);
  ASSERT_EQ(style->MinimumHeight(), 10);
  Select(std::move(style), kEffectOriginal);
  struct Case {
    int w, h;
    bool styled;
  };
  for (const Case& c :
       {Case{12, 20, false}, Case{13, 20, true}, Case{20, 10, false}, Case{20, 11, true}}) {
    DibImagePtr image = Render(Filled(c.w, c.h, 0x00000000));
    EXPECT_EQ(PixelAt(image.get(), c.w / 2, c.h / 2), c.styled ? kBackgroundPixel : 0u)
        << c.w << " x " << c.h;
  }
}

TEST_F(StyleRenderTest, CornerMaskSetsAlphaFromTheCornerPiecesOnly) {
  auto style = NeutralStyle();
  // Each corner piece has its own size and red values that differ per pixel.
  const int sizes[4][2] = {{3, 2}, {4, 3}, {2, 4}, {5, 5}};
  for (int corner = kTopLeft; corner <= kBottomRight; ++corner) {
    SetPiece(*style, kPartCornerMask, corner,
             MakePicture(sizes[corner][0], sizes[corner][1],
                         [corner](int x, int y) { return Grey(20 * corner + 40 * x + 7 * y); }));
  }
  SetPiece(*style, kPartCornerMask, kLeftEdge, Filled(3, 3, Grey(0)));  // edges are not used
  Select(std::move(style), kEffectOriginal);
  const int w = 30, h = 20;
  DibImagePtr image = Render(Filled(w, h, kPicture));
  const int origins[4][2] = {{0, 0}, {w - 4, 0}, {0, h - 4}, {w - 5, h - 5}};
  for (int corner = kTopLeft; corner <= kBottomRight; ++corner) {
    for (int y = 0; y < sizes[corner][1]; ++y) {
      for (int x = 0; x < sizes[corner][0]; ++x) {
        const uint32_t a = 20 * corner + 40 * x + 7 * y;
        EXPECT_EQ(PixelAt(image.get(), origins[corner][0] + x, origins[corner][1] + y),
                  OverPixel(kBackgroundPixel, kPicture, a))
            << "corner " << corner << " at " << x << ", " << y;
      }
    }
  }
  EXPECT_EQ(PixelAt(image.get(), 0, 10), kPicture);
  EXPECT_TRUE(styles_test::AllOpaque(image.get()));
}

TEST_F(StyleRenderTest, SoftBorderTilesItsEdgesThenCornersAndIgnoresTheCornerBit) {
  auto style = NeutralStyle();
  FillPart(*style, kPartCornerMask, 3, 2, 4, Grey(0));  // would hide the corners entirely
  const uint32_t cornerAlpha[4] = {140, 150, 160, 170};
  for (int corner = kTopLeft; corner <= kBottomRight; ++corner) {
    SetPiece(*style, kPartSoftBorder, corner, Filled(3, 3, Grey(cornerAlpha[corner])));
  }
  SetPiece(*style, kPartSoftBorder, kLeftEdge, Filled(2, 3, Grey(100)));
  SetPiece(*style, kPartSoftBorder, kRightEdge, Filled(2, 3, Grey(110)));
  SetPiece(*style, kPartSoftBorder, kTopEdge, Filled(4, 2, Grey(120)));
  SetPiece(*style, kPartSoftBorder, kBottomEdge, Filled(4, 2, Grey(130)));
  Select(std::move(style), kEffectSoftBorderOnly);
  const int w = 22, h = 17;  // neither side a multiple of the tiles: the last ones are cut
  DibImagePtr image = Render(Filled(w, h, kPicture));
  struct Probe {
    int x, y;
    uint32_t alpha;
  };
  const Probe probes[] = {{0, 8, 100},  {1, 16 - 3, 100}, {w - 1, 8, 110},  {w - 2, 3, 110},
                          {10, 0, 120}, {w - 4, 1, 120},  {10, h - 1, 130}, {w - 4, h - 2, 130},
                          {0, 0, 140},  {w - 1, 0, 150},  {0, h - 1, 160},  {w - 3, h - 3, 170},
                          {10, 8, 255}};
  for (const Probe& p : probes) {
    EXPECT_EQ(PixelAt(image.get(), p.x, p.y), OverPixel(kBackgroundPixel, kPicture, p.alpha))
        << p.x << ", " << p.y;
  }
  EXPECT_TRUE(styles_test::AllOpaque(image.get()));
}

TEST_F(StyleRenderTest, SoftBorderNeedsAllEightPiecesButTheResultIsStillComposited) {
  auto style = NeutralStyle();
  style->parts[kPartSoftBorder].pieces[kBottomEdge].reset();
  Select(std::move(style), kEffectSoftBorderOnly);
  DibImagePtr image = Render(Filled(20, 20, 0x80FFFFFF));
  EXPECT_EQ(PixelAt(image.get(), 0, 10), OverPixel(kBackgroundPixel, 0xFFFFFFFF, 0x80));
}

TEST_F(StyleRenderTest, ShadeLightensAboveAndDarkensBelowRed128) {
  struct Case {
    uint32_t red, value, expected;
  };
  const Case cases[] = {
      {255, 100, 253}, {255, 255, 255}, {192, 100, 177}, {129, 100, 100}, {128, 100, 100},
      {127, 100, 99},  {64, 100, 50},   {64, 255, 127},  {0, 100, 1},     {0, 0, 1},
  };
  for (const Case& c : cases) {
    DibImagePtr image = Filled(1, 1, MakePixel(c.value, c.value, c.value, 77));
    DibImagePtr piece = Filled(1, 1, Grey(c.red));
    ShadeWithPiece(image.get(), piece.get(), 0, 0);
    EXPECT_EQ(PixelAt(image.get(), 0, 0), MakePixel(c.expected, c.expected, c.expected, 77))
        << "red " << c.red << " over " << c.value;
  }
}

TEST_F(StyleRenderTest, BevelShadesEdgeTilesThenRestoresAndShadesTheCorners) {
  auto style = NeutralStyle();
  // Neutral corners show that they overwrite the edge tiles with the untouched picture.
  FillPart(*style, kPartBevel, 3, 2, 4, Grey(128));
  SetPiece(*style, kPartBevel, kLeftEdge, Filled(2, 4, Grey(192)));
  SetPiece(*style, kPartBevel, kTopEdge, Filled(4, 2, Grey(255)));
  SetPiece(*style, kPartBevel, kRightEdge, Filled(2, 4, Grey(64)));
  SetPiece(*style, kPartBevel, kBottomEdge, Filled(4, 2, Grey(0)));
  SetPiece(*style, kPartBevel, kBottomRight, Filled(3, 3, Grey(0)));
  Select(std::move(style), kEffectBevelOnly);
  const uint32_t v = 100, grey = MakePixel(v, v, v);
  const int w = 21, h = 15;
  DibImagePtr image = Render(Filled(w, h, grey));
  struct Probe {
    int x, y;
    uint32_t value;
  };
  const Probe probes[] = {
      {0, 7, 177},       {1, h - 4, 177},    // left, lighter
      {10, 0, 253},      {w - 4, 1, 253},    // top, nearly white
      {w - 1, 7, 50},    {w - 2, 3, 50},     // right, darker
      {10, h - 1, 1},    {3, h - 2, 1},      // bottom, black
      {0, 0, 100},       {2, 2, 100},        // top-left corner: the picture as it was
      {w - 1, h - 1, 1}, {w - 3, h - 3, 1},  // bottom-right corner: black
      {10, 7, 100},                          // the middle is untouched
  };
  for (const Probe& p : probes) {
    EXPECT_EQ(PixelAt(image.get(), p.x, p.y), MakePixel(p.value, p.value, p.value))
        << p.x << ", " << p.y;
  }
}

std::unique_ptr<ThumbnailStyle> ShadowStyle() {
  auto style = NeutralStyle();
  SetPiece(*style, kPartShadow, kLeftEdge, Filled(6, 5, 0xFF0000A0));
  SetPiece(*style, kPartShadow, kRightEdge, Filled(10, 5, 0xFF0000B0));
  SetPiece(*style, kPartShadow, kTopEdge, Filled(5, 6, 0xFF0000C0));
  SetPiece(*style, kPartShadow, kBottomEdge, Filled(5, 10, 0x800000D0));  // half transparent
  SetPiece(*style, kPartShadow, kTopLeft, Filled(8, 8, 0xFF00A000));
  SetPiece(*style, kPartShadow, kTopRight, Filled(12, 8, 0xFF00B000));
  SetPiece(*style, kPartShadow, kBottomLeft, Filled(8, 12, 0xFF00C000));
  SetPiece(*style, kPartShadow, kBottomRight, Filled(12, 12, 0xFF00D000));
  return style;
}

TEST_F(StyleRenderTest, ShadowFramesThePictureOnALargerCanvas) {
  auto style = ShadowStyle();
  SetPiece(*style, kPartCornerMask, kTopLeft, Filled(1, 1, Grey(0)));  // cut one pixel
  Select(std::move(style), kEffectShadowOnly);
  EXPECT_EQ(StyleFrameWidth(), 16);
  EXPECT_EQ(StyleFrameHeight(), 16);
  DibImagePtr image = Render(Filled(100, 80, kPicture));
  ASSERT_EQ(Width(image.get()), 116);
  ASSERT_EQ(Height(image.get()), 96);
  EXPECT_TRUE(styles_test::AllOpaque(image.get()));
  struct Probe {
    int x, y;
    uint32_t pixel;
  };
  const Probe probes[] = {
      {7, 6, kPicture},
      {105, 85, kPicture},
      {50, 40, kPicture},  // the picture at (6, 6)
      {6, 6, 0xFF00A000},  // cut corner shows the frame
      {5, 40, 0xFF0000A0},
      {106, 40, 0xFF0000B0},
      {115, 40, 0xFF0000B0},  // left, right
      {50, 5, 0xFF0000C0},
      {50, 86, OverPixel(kBackgroundPixel, 0xFF0000D0, 0x80)},  // top, bottom
      {0, 0, 0xFF00A000},
      {115, 0, 0xFF00B000},
      {0, 95, 0xFF00C000},
      {115, 95, 0xFF00D000},
  };
  for (const Probe& p : probes)
    EXPECT_EQ(PixelAt(image.get(), p.x, p.y), p.pixel) << p.x << ", " << p.y;
}

// A picture so narrow that the shadow's corners would overlap: each corner keeps its
// own half of the canvas instead of the later one covering the earlier one.
TEST_F(StyleRenderTest, NarrowShadowCornersKeepTheirOwnHalves) {
  auto style = ShadowStyle();
  SetPiece(*style, kPartShadow, kTopLeft, Filled(14, 8, 0xFF00A000));
  SetPiece(*style, kPartShadow, kTopRight, Filled(14, 8, 0xFF00B000));
  SetPiece(*style, kPartShadow, kBottomLeft, Filled(14, 12, 0xFF00C000));
  SetPiece(*style, kPartShadow, kBottomRight, Filled(14, 12, 0xFF00D000));
  Select(std::move(style), kEffectShadowOnly);
  DibImagePtr image = Render(Filled(10, 80, kPicture));  // just above the style's minimum
  ASSERT_EQ(Width(image.get()), 26);  // 6 + 10 + 10: the corners overlap by 2 columns
  for (int x = 0; x < 26; ++x) {
    EXPECT_EQ(PixelAt(image.get(), x, 0), x < 13 ? 0xFF00A000u : 0xFF00B000u) << x;
    EXPECT_EQ(PixelAt(image.get(), x, 95), x < 13 ? 0xFF00C000u : 0xFF00D000u) << x;
  }
  // A canvas wide enough for both corners is drawn exactly as before.
  DibImagePtr wide = Render(Filled(100, 80, kPicture));
  EXPECT_EQ(PixelAt(wide.get(), 13, 0), 0xFF00A000u);
  EXPECT_EQ(PixelAt(wide.get(), 102, 0), 0xFF00B000u);
}

TEST_F(StyleRenderTest, FrameSizeIsZeroWithoutAShadowToDraw) {
  auto incomplete = ShadowStyle();
  incomplete->parts[kPartShadow].pieces[kTopRight].reset();
  Select(ShadowStyle(), kEffectBevelAndShadow);
  GetStyleList().push_back(std::move(incomplete));
  struct Case {
    int32_t index, flags, frame;
  };
  for (const Case& c : {Case{1, kEffectBevelAndShadow, 16}, Case{1, kEffectBevelOnly, 0},
                        Case{2, kEffectShadowOnly, 0}, Case{3, kEffectShadowOnly, 0}}) {
    GetStyleSelection()->styleIndex = c.index;
    GetStyleSelection()->effectFlags = c.flags;
    EXPECT_EQ(StyleFrameWidth(), c.frame) << c.index << " / " << c.flags;
    EXPECT_EQ(StyleFrameHeight(), c.frame) << c.index << " / " << c.flags;
  }
  // The style without a complete shadow keeps the size and is still made opaque.
  GetStyleSelection()->styleIndex = 2;
  DibImagePtr image = Render(Filled(50, 40, 0x00000000));
  EXPECT_EQ(Width(image.get()), 50);
  EXPECT_EQ(PixelAt(image.get(), 25, 20), kBackgroundPixel);
}

TEST_F(StyleRenderTest, BevelAndShadowShadesThePictureInsideTheFrame) {
  auto style = ShadowStyle();
  SetPiece(*style, kPartBevel, kLeftEdge, Filled(2, 4, Grey(64)));
  Select(std::move(style), kEffectBevelAndShadow);
  const uint32_t grey = MakePixel(100, 100, 100);
  DibImagePtr image = Render(Filled(100, 80, grey));
  ASSERT_EQ(Width(image.get()), 116);
  EXPECT_EQ(PixelAt(image.get(), 6, 40), MakePixel(50, 50, 50));  // bevelled left edge
  EXPECT_EQ(PixelAt(image.get(), 50, 40), grey);
}

TEST_F(StyleRenderTest, SinglePictureStyleCutsBySquareMaskCentredOnBlack) {
  auto style = std::make_unique<ThumbnailStyle>();
  style->kind = kStyleKindSingleMask;
  style->picture = MakePicture(8, 8, [](int x, int) { return Grey(x < 4 ? 255 : 0); });
  Select(std::move(style), kEffectBevelAndShadow);  // bevel and shadow need pieces: skipped
  EXPECT_EQ(StyleFrameWidth(), 0);
  DibImagePtr image = Render(Filled(30, 20, kPicture));
  ASSERT_EQ(Width(image.get()), 30);
  // The 20 x 20 square sits at (5, 0): white on its left half, black on its right.
  EXPECT_EQ(PixelAt(image.get(), 2, 10), kBackgroundPixel);
  EXPECT_EQ(PixelAt(image.get(), 8, 10), kPicture);
  EXPECT_EQ(PixelAt(image.get(), 22, 10), kBackgroundPixel);
  EXPECT_EQ(PixelAt(image.get(), 27, 10), kBackgroundPixel);
}

// The shipped templates at a small and a large size, with every effect.
TEST_F(StyleRenderTest, ShippedStylesGiveOpaqueFramesOfTheTargetSize) {
  LoadStyles(VELMORA_STAGE_DIR);
  ASSERT_EQ(GetStyleList().size(), 4u);
  const int32_t effects[] = {kEffectOriginal, kEffectSoftBorderOnly, kEffectBevelOnly,
                             kEffectShadowOnly, kEffectBevelAndShadow};
  const uint32_t grey = MakePixel(128, 128, 128);
  for (int32_t index = 0; index < 4; ++index) {
    for (int32_t flags : effects) {
      for (const auto& [tw, th] : {std::pair{120, 90}, std::pair{1000, 750}}) {
        SCOPED_TRACE(testing::Message()
                     << "style " << index << " effect " << flags << " at " << tw);
        GetStyleSelection()->styleIndex = index;
        GetStyleSelection()->effectFlags = flags;
        const int w = tw - StyleFrameWidth(), h = th - StyleFrameHeight();
        DibImagePtr image = Render(Filled(w, h, grey), kDefaultStyleBackground);
        ASSERT_EQ(Width(image.get()), tw);
        ASSERT_EQ(Height(image.get()), th);
        if (index == 0 && flags == kEffectOriginal) continue;  // the plain rectangle
        EXPECT_TRUE(styles_test::AllOpaque(image.get()));
        if (flags & kEffectShadow) {
          // Light falls from the top left: the shadow lies right and below.
          const uint32_t right = PixelAt(image.get(), tw - StyleFrameWidth() / 2, th / 2);
          const uint32_t below = PixelAt(image.get(), tw / 2, th - StyleFrameHeight() / 2);
          EXPECT_LT(Red(right), 220u);
          EXPECT_LT(Red(below), 220u);
        }
      }
    }
  }
}

TEST_F(StyleRenderTest, ShippedBevelLightsTheTopLeftAndShadesTheBottomRight) {
  LoadStyles(VELMORA_STAGE_DIR);
  ASSERT_EQ(GetStyleList().size(), 4u);
  const uint32_t grey = MakePixel(128, 128, 128);
  for (int32_t index = 0; index < 4; ++index) {
    SCOPED_TRACE(index);
    GetStyleSelection()->styleIndex = index;
    GetStyleSelection()->effectFlags = kEffectBevelOnly;
    DibImagePtr image = Render(Filled(200, 150, grey), kDefaultStyleBackground);
    EXPECT_GT(Red(PixelAt(image.get(), 1, 75)), 128u);
    EXPECT_GT(Red(PixelAt(image.get(), 100, 1)), 128u);
    EXPECT_LT(Red(PixelAt(image.get(), 198, 75)), 128u);
    EXPECT_LT(Red(PixelAt(image.get(), 100, 148)), 128u);
    EXPECT_EQ(PixelAt(image.get(), 100, 75), grey);
    // Every style but the plain rectangle cuts its corners.
    EXPECT_EQ(PixelAt(image.get(), 0, 0) == ColourValueToPixel(kDefaultStyleBackground),
              index != 0);
  }
}

}  // namespace
}  // namespace velmora::imaging
