/*
 * Checks the alpha-over rule on single pixels from one table of cases, then checks that the row
 * blend and the same-size picture blend give exactly those bytes. It also checks flattening onto a
 * colour and onto black. The blend cases store alpha in the top byte and blue in the lowest byte.
 * BlendSameSize reports 1 when it blends and 0, leaving the picture as it was, when the sizes
 * differ.
 */
#include "host/abi/alpha_over.h"

#include <gtest/gtest.h>

#include "tests/rasterkit/picture_fixture.h"

namespace velmora::rasterkit {
namespace {

using testing::MakePicture;

// One blend: the source is laid over the destination, and the packed result must match expected
// exactly.
struct BlendCase {
  const char* name;
  uint32_t destination;
  uint32_t source;
  uint32_t expected;
};

// Both tests read this table, so the single-pixel path and the row and picture paths are held to
// the same expected bytes.
const BlendCase kBlendCases[] = {
    {"transparent source leaves the destination", 0x80112233u, 0x00ffffffu, 0x80112233u},
    {"opaque source replaces", 0xff010203u, 0xff102030u, 0xff102030u},
    {"transparent destination takes the source exactly", 0x00ffffffu, 0x40102030u, 0x40102030u},
    // (100 × 127 + 200 × 128) / 255 = 150 in blue; alpha stays 255.
    {"128 over opaque", 0xff000064u, 0x800000c8u, 0xff000096u},
    {"128 over opaque, every channel", 0xff646464u, 0x80c8c8c8u, 0xff969696u},
    // w = 127 × 128, e = 85: (100 × 85 + 200 × 171) >> 8 = 166; alpha 255 − 16129 / 255.
    {"128 over 128", 0x80000064u, 0x800000c8u, 0xc00000a6u},
    // e = 254: (255 × 254) >> 8 = 253; alpha 255 − 254 / 255 = 255.
    {"1 over 254", 0xfe0000ffu, 0x01000000u, 0xff0000fdu},
};

TEST(AlphaOverTest, GivesTheStatedBytes) {
  for (const BlendCase& c : kBlendCases) {
    uint32_t pixel = c.destination;
    // AlphaOver writes the result back into pixel in place.
    AlphaOver(pixel, c.source);
    EXPECT_EQ(pixel, c.expected) << c.name;
  }
}

TEST(AlphaOverTest, RowsAndPicturesUseTheSameRule) {
  std::vector<uint32_t> destination, source, expected;
  for (const BlendCase& c : kBlendCases) {
    destination.push_back(c.destination);
    source.push_back(c.source);
    expected.push_back(c.expected);
  }
  // The row gets a copy because destination is still needed below to build the pictures.
  std::vector<uint32_t> row = destination;
  Services()->BlendRow(row.data(), source.data(), static_cast<int32_t>(row.size()));
  EXPECT_EQ(row, expected);

  const auto count = static_cast<int32_t>(destination.size());
  auto picture = MakePicture(count, 1, destination);
  auto over = MakePicture(count, 1, source);
  // The two pictures are both count × 1, so the blend runs and reports 1.
  EXPECT_EQ(Services()->BlendSameSize(picture.get(), over.get()), 1);
  EXPECT_EQ(testing::AllPixels(picture.get()), expected);

  // A count × 2 picture does not match the count × 1 picture, so the blend must report 0 and leave
  // the already blended pixels untouched.
  auto other = MakePicture(count, 2);
  EXPECT_EQ(Services()->BlendSameSize(picture.get(), other.get()), 0);
  EXPECT_EQ(testing::AllPixels(picture.get()), expected);
}

TEST(AlphaOverTest, FlattenOnColourLaysEachPixelOverTheColour) {
  auto picture = MakePicture(3, 1, {0x800000c8u, 0x00123456u, 0xff010203u});
  // The first pixel repeats the "128 over opaque" case and gives 0xff000096. The fully transparent
  // pixel becomes the colour itself, and the opaque pixel keeps its own value.
  Services()->FlattenOnColour(picture.get(), 0xff000064u);
  EXPECT_EQ(testing::AllPixels(picture.get()),
            (std::vector<uint32_t>{0xff000096u, 0xff000064u, 0xff010203u}));
}

TEST(AlphaOverTest, FlattenOnBlackScalesByAlpha) {
  // factor = alpha × 256 / 255: 128 for alpha 128, 256 for 255, 0 for 0.
  auto picture = MakePicture(3, 1, {0x80c8c8c8u, 0xff102030u, 0x00ffffffu});
  // With factor 128, the channel 0xc8 becomes 200 × 128 / 256 = 100, which is 0x64. The alpha
  // becomes 255, and the transparent white pixel becomes opaque black.
  Services()->FlattenOnBlack(picture.get());
  EXPECT_EQ(testing::AllPixels(picture.get()),
            (std::vector<uint32_t>{0xff646464u, 0xff102030u, 0xff000000u}));
}

}  // namespace
}  // namespace velmora::rasterkit
