/*
 * Checks mask operations on byte masks. Stored levels are expanded to 0–255 while the row order is
 * reversed, a mask is drawn onto a 32-bit picture in one colour or through a 256-entry table,
 * drawing is clipped at every edge, and rows can be flipped. MakeMask and Rows convert between
 * plain rows and the padded layout, using MaskRowBytes as the stride.
 */
#include "plugins/rasterkit/masks.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/rasterkit/picture_fixture.h"

namespace velmora::rasterkit {
namespace {

using testing::At;
using testing::MakePicture;
using testing::Mask;

// A mask of the given rows (each `width` bytes), padded as the layout wants.
Mask MakeMask(int32_t width, const std::vector<std::vector<uint8_t>>& rows) {
  Mask mask(Services()->CreateMask(width, static_cast<int32_t>(rows.size()), nullptr));
  for (size_t y = 0; y < rows.size(); ++y) {
    // Only the first width bytes of each row are written; the pad bytes keep whatever CreateMask
    // gave them.
    for (int32_t x = 0; x < width; ++x) Bytes(mask.get())[y * MaskRowBytes(width) + x] = rows[y][x];
  }
  return mask;
}

std::vector<std::vector<uint8_t>> Rows(const MaskImage* mask) {
  std::vector<std::vector<uint8_t>> rows;
  for (int32_t y = 0; y < mask->height; ++y) {
    const uint8_t* row = Bytes(mask) + y * MaskRowBytes(mask->width);
    rows.emplace_back(row, row + mask->width);
  }
  return rows;
}

TEST(ExpandMaskTest, ScalesTheLevelsAndTurnsTheRowsOver) {
  struct Case {
    const char* name;
    // A member-function pointer lets each case pick its expand method, which is called through
    // Services().
    int32_t (RasterServices::*expand)(MaskImage*);
    std::vector<std::vector<uint8_t>> before, after;
  };
  // The expected bytes follow level × 255 / (levels − 1) with the fraction dropped. For 5 levels,
  // 1, 2 and 3 become 63, 127 and 191; for 65 levels, 63 becomes 251. Rows come out in reverse
  // order.
  const Case cases[] = {
      {"5 levels, odd height",
       &RasterServices::ExpandMask5Levels,
       {{0, 1, 2}, {3, 4, 0}, {4, 4, 1}},
       {{255, 255, 63}, {191, 255, 0}, {0, 63, 127}}},
      {"17 levels",
       &RasterServices::ExpandMask17Levels,
       {{16, 8, 0, 1}, {0, 0, 0, 2}},
       {{0, 0, 0, 31}, {255, 127, 0, 15}}},
      {"65 levels, odd height",
       &RasterServices::ExpandMask65Levels,
       {{64, 1}, {32, 0}, {0, 63}, {2, 2}, {16, 48}},
       {{63, 191}, {7, 7}, {0, 251}, {127, 0}, {255, 3}}},
      {"levels past the top saturate",
       &RasterServices::ExpandMask5Levels,
       {{5, 255}},
       {{255, 255}}},
  };
  for (const Case& c : cases) {
    Mask mask = MakeMask(static_cast<int32_t>(c.before[0].size()), c.before);
    (Services()->*c.expand)(mask.get());
    EXPECT_EQ(Rows(mask.get()), c.after) << c.name;
  }
}

TEST(DrawMaskTest, BlendsTheColourWithTheMaskByteAsAlpha) {
  auto picture = MakePicture(3, 2, 0xff000064u);
  Mask mask = MakeMask(2, {{128, 0}, {255, 7}});
  // The mask sits at x 1, so picture column 0 is outside it. The colour's alpha byte 0x12 shows up
  // in none of the results, which all stay 0xff.
  Services()->DrawMaskInColour(picture.get(), 1, 0, mask.get(), 0x120000c8u);
  EXPECT_EQ(At(picture, 0, 0), 0xff000064u);
  EXPECT_EQ(At(picture, 1, 0), 0xff000096u);  // 128 over opaque: 150
  EXPECT_EQ(At(picture, 2, 0), 0xff000064u);  // zero byte: unchanged
  EXPECT_EQ(At(picture, 1, 1), 0xff0000c8u);  // 255: the colour, opaque
  EXPECT_EQ(At(picture, 2, 1), 0xff000066u);  // (100 × 248 + 200 × 7) / 255 = 102
}

TEST(DrawMaskTest, ClipsAtEveryEdge) {
  struct Case {
    int32_t x, y;
    int expectedInked;
  };
  // A 3 × 3 mask at (−1, −1) overlaps the picture on 2 × 2 pixels and at (2, 2) on one; the other
  // four positions lie wholly outside.
  const Case cases[] = {{-1, -1, 4}, {2, 2, 1}, {3, 0, 0}, {0, 3, 0}, {-3, 0, 0}, {0, -3, 0}};
  for (const Case& c : cases) {
    auto picture = MakePicture(3, 3, 0xff000000u);
    Mask mask = MakeMask(3, {{255, 255, 255}, {255, 255, 255}, {255, 255, 255}});
    uint32_t table[256] = {};
    table[255] = 0xffffffffu;
    Services()->DrawIndexedMask(picture.get(), c.x, c.y, mask.get(), table);
    int inked = 0;
    for (uint32_t p : testing::AllPixels(picture.get())) inked += p == 0xffffffffu;
    EXPECT_EQ(inked, c.expectedInked) << c.x << "," << c.y;
  }
}

TEST(DrawMaskTest, IndexedMaskPicksTheTableEntry) {
  auto picture = MakePicture(3, 1, 0xff000064u);
  Mask mask = MakeMask(3, {{0, 1, 2}});
  uint32_t table[256] = {};
  table[0] = 0xffffffffu;  // never used: zero bytes leave the picture
  // An alpha of 128 blends like a mask byte of 128: (100 × 127 + 200 × 128) / 255 = 150.
  table[1] = 0x800000c8u;
  // An opaque entry replaces the pixel outright.
  table[2] = 0xff00ff00u;
  Services()->DrawIndexedMask(picture.get(), 0, 0, mask.get(), table);
  EXPECT_EQ(testing::AllPixels(picture.get()),
            (std::vector<uint32_t>{0xff000064u, 0xff000096u, 0xff00ff00u}));
}

TEST(FlipMaskRowsTest, ReversesTheRowOrder) {
  Mask mask = MakeMask(2, {{1, 2}, {3, 4}, {5, 6}});
  Services()->FlipMaskRows(mask.get());
  EXPECT_EQ(Rows(mask.get()), (std::vector<std::vector<uint8_t>>{{5, 6}, {3, 4}, {1, 2}}));
}

}  // namespace
}  // namespace velmora::rasterkit
