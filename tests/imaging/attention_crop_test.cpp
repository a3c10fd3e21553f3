/*
 * Checks attention-based cropping against the centred crop on synthetic pictures. MakePicture
 * paints a grey field with either a saturated checkerboard or a flat skin-tone patch.
 * ComputeAttentionRect must then keep that patch where ComputeSmartRect's centred square loses it,
 * while matching the centred rectangle's size and staying inside [0, 1]. Pictures with nothing to
 * find, or whose proportions already match the target, must come back exactly centred. Bad sizes
 * or pixel buffers must return false without touching the output, and TurnAttentionPicture must
 * rotate clockwise in quarter turns.
 */
#include "imaging/attention_crop.h"

#include <gtest/gtest.h>

namespace velmora::imaging {
namespace {

// Packs an opaque pixel with alpha 0xFF in the top byte, then red, green and blue, so Bgra(128,
// 128, 128) is 0xFF808080.
constexpr uint32_t Bgra(uint32_t r, uint32_t g, uint32_t b) {
  return 0xFF000000u | r << 16 | g << 8 | b;
}

struct Box {
  int32_t x0, y0, x1, y1;  // pixels, end exclusive
};

enum class Subject { kDetail, kSkin };

// A flat grey picture with a subject: a checkerboard of saturated colours, or a flat
// patch of skin tone.
AttentionPicture MakePicture(int32_t width, int32_t height, Box subject, Subject kind) {
  // Pixels are row-major, width * height of them; the count is formed in size_t so the
  // multiplication is not done in int32_t.
  AttentionPicture picture{
      width, height,
      std::vector<uint32_t>(static_cast<size_t>(width) * height, Bgra(128, 128, 128))};
  for (int32_t y = subject.y0; y < subject.y1; ++y) {
    for (int32_t x = subject.x0; x < subject.x1; ++x) {
      uint32_t colour = Bgra(224, 172, 140);
      if (kind == Subject::kDetail)
        colour = ((x / 6 + y / 6) % 2) != 0 ? Bgra(230, 30, 20) : Bgra(250, 220, 10);
      picture.pixels[static_cast<size_t>(y) * width + x] = colour;
    }
  }
  return picture;
}

// Scales the fractional rectangle to pixels and allows half a pixel at each edge for float
// rounding: the left case has x0 = 20, so rect.left * 800 may be at most 20.5.
bool Contains(const CropRect& rect, Box box, int32_t width, int32_t height) {
  return rect.left * width <= box.x0 + 0.5f && rect.right * width >= box.x1 - 0.5f &&
         rect.top * height <= box.y0 + 0.5f && rect.bottom * height >= box.y1 - 0.5f;
}

TEST(AttentionRect, FollowsAnOffCentreSubject) {
  struct Case {
    const char* where;
    int32_t width, height, scale;  // the scorer sees the picture at 1/scale
    Box subject;                   // in displayed pixels
    Subject kind;
  };
  const Case cases[] = {
      {"left", 800, 400, 1, {20, 150, 120, 250}, Subject::kDetail},
      {"right", 800, 400, 1, {690, 100, 780, 220}, Subject::kDetail},
      {"top", 400, 800, 1, {150, 30, 260, 120}, Subject::kDetail},
      {"bottom", 400, 800, 1, {120, 660, 240, 770}, Subject::kDetail},
      {"right, scored on a quarter-size copy",
       2400,
       1200,
       4,
       {2000, 400, 2300, 700},
       Subject::kDetail},
      {"left, a face-coloured patch", 900, 400, 1, {40, 120, 160, 260}, Subject::kSkin},
  };
  for (const Case& c : cases) {
    // The subject shrinks by the same integer division as the picture, e.g. 2000 / 4 = 500 and
    // 2300 / 4 = 575 on a 600 x 300 copy, while Contains still checks the full-size box.
    const Box small{c.subject.x0 / c.scale, c.subject.y0 / c.scale, c.subject.x1 / c.scale,
                    c.subject.y1 / c.scale};
    const AttentionPicture picture =
        MakePicture(c.width / c.scale, c.height / c.scale, small, c.kind);
    CropRect centred, attention;
    // A 1 x 1 target gives a centred square; on 800 x 400 it covers x 200 to 600, which misses a
    // subject at 20 to 120.
    ASSERT_TRUE(ComputeSmartRect(c.width, c.height, 1, 1, &centred));
    ASSERT_TRUE(ComputeAttentionRect(picture, c.width, c.height, 1, 1, &attention)) << c.where;
    EXPECT_FALSE(Contains(centred, c.subject, c.width, c.height)) << c.where;
    EXPECT_TRUE(Contains(attention, c.subject, c.width, c.height))
        << c.where << ": " << attention.left << "," << attention.top << "," << attention.right
        << "," << attention.bottom;
    // Same size as the centred rectangle, inside the picture.
    EXPECT_NEAR(attention.right - attention.left, centred.right - centred.left, 1e-5) << c.where;
    EXPECT_NEAR(attention.bottom - attention.top, centred.bottom - centred.top, 1e-5) << c.where;
    EXPECT_GE(attention.left, 0.0f);
    EXPECT_GE(attention.top, 0.0f);
    EXPECT_LE(attention.right, 1.0f);
    EXPECT_LE(attention.bottom, 1.0f);
  }
}

TEST(AttentionRect, FeaturelessOrFittingPicturesKeepTheCentredRectangle) {
  // Each row is picture width and height, then target width and height; the last row has the
  // target's own proportions, so there is nothing to slide.
  const int32_t sizes[][4] = {{640, 480, 1, 1}, {333, 777, 4, 3}, {640, 480, 320, 240}};
  for (const auto& s : sizes) {
    const AttentionPicture flat{
        s[0], s[1], std::vector<uint32_t>(static_cast<size_t>(s[0]) * s[1], Bgra(30, 90, 200))};
    CropRect centred, attention;
    ASSERT_TRUE(ComputeSmartRect(s[0], s[1], s[2], s[3], &centred));
    ASSERT_TRUE(ComputeAttentionRect(flat, s[0], s[1], s[2], s[3], &attention));
    EXPECT_EQ(attention, centred) << s[0] << "x" << s[1];
  }
}

TEST(AttentionRect, RefusesMissingSizesAndPictures) {
  const AttentionPicture picture{4, 4, std::vector<uint32_t>(16, Bgra(1, 2, 3))};
  // Claims 4 x 4 but holds 3 pixels instead of 16.
  const AttentionPicture broken{4, 4, std::vector<uint32_t>(3)};
  // Sentinel values that every failing call below must leave in place; they are checked after the
  // last call.
  CropRect rect{9, 9, 9, 9};
  EXPECT_FALSE(ComputeAttentionRect(picture, 0, 4, 1, 1, &rect));
  EXPECT_FALSE(ComputeAttentionRect(picture, 4, 4, 1, 0, &rect));
  EXPECT_FALSE(ComputeAttentionRect(AttentionPicture{}, 4, 4, 1, 1, &rect));
  EXPECT_FALSE(ComputeAttentionRect(broken, 4, 4, 1, 1, &rect));
  EXPECT_EQ(rect, (CropRect{9, 9, 9, 9}));
}

TEST(AttentionPictureTurn, TurnsClockwise) {
  // 3 x 2: a b c / d e f; a clockwise turn gives d a / e b / f c.
  const AttentionPicture picture{3, 2, {1, 2, 3, 4, 5, 6}};
  const AttentionPicture once = TurnAttentionPicture(picture, 1);
  EXPECT_EQ(once.width, 2);
  EXPECT_EQ(once.height, 3);
  EXPECT_EQ(once.pixels, (std::vector<uint32_t>{4, 1, 5, 2, 6, 3}));
  EXPECT_EQ(TurnAttentionPicture(picture, 2).pixels, (std::vector<uint32_t>{6, 5, 4, 3, 2, 1}));
  EXPECT_EQ(TurnAttentionPicture(picture, 4).pixels, picture.pixels);
  // Three turns and then one more make a full turn, so the pixels come back unchanged.
  EXPECT_EQ(TurnAttentionPicture(TurnAttentionPicture(picture, 3), 1).pixels, picture.pixels);
}

}  // namespace
}  // namespace velmora::imaging
