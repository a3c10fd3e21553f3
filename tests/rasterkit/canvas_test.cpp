/*
 * Checks GrowCanvas in its three modes and its rejected inputs, and CropCopy for rectangles partly
 * or wholly outside the picture and into a target or the source's own block. It also checks the
 * clipping used by ForEachOverlapWithData and Blit, and Blit's blend flag. Each numbered source
 * pixel carries its x in bits 16–23 and its y in bits 8–15, so the callback and the checks can
 * tell from a pixel value where it came from.
 */
#include "plugins/rasterkit/canvas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "tests/rasterkit/picture_fixture.h"

namespace velmora::rasterkit {
namespace {

using testing::At;
using testing::MakeNumberedPicture;
using testing::MakePicture;
using testing::Picture;

// Opaque black, which CropCopy puts wherever the rectangle leaves the picture.
constexpr uint32_t kBlack = 0xff000000u;
// Opaque blue in the low byte, used as the frame colour.
constexpr uint32_t kBlue = 0xff0000ffu;

// The numbered pixel of the 2 × 2 or larger source picture, or a given colour.
uint32_t Numbered(int32_t x, int32_t y) { return MakePixel(x, y, 7, 255); }

// A border of 1 adds a pixel on every side, so 2 × 2 grows to 4 × 4 with the picture in the
// middle.
TEST(GrowCanvasTest, ModeZeroFramesThePictureInTheColour) {
  auto picture = MakeNumberedPicture(2, 2);
  Picture grown(Services()->GrowCanvas(picture.get(), 1, kGrowWithColour, kBlue));
  ASSERT_NE(grown, nullptr);
  ASSERT_EQ(grown->header.width, 4);
  ASSERT_EQ(grown->header.height, 4);
  for (int32_t y = 0; y < 4; ++y) {
    for (int32_t x = 0; x < 4; ++x) {
      const bool middle = x >= 1 && x <= 2 && y >= 1 && y <= 2;
      EXPECT_EQ(At(grown, x, y), middle ? Numbered(x - 1, y - 1) : kBlue) << x << "," << y;
    }
  }
}

// A border of 2 turns 3 × 2 into 7 × 6, and every added pixel repeats the nearest edge pixel.
TEST(GrowCanvasTest, ModeOneRepeatsTheEdges) {
  auto picture = MakeNumberedPicture(3, 2);
  Picture grown(Services()->GrowCanvas(picture.get(), 2, kGrowRepeatingEdges, kBlue));
  ASSERT_EQ(grown->header.width, 7);
  ASSERT_EQ(grown->header.height, 6);
  for (int32_t y = 0; y < 6; ++y) {
    for (int32_t x = 0; x < 7; ++x) {
      // Clamping x − 2 to the source columns gives the edge pixel each added column repeats.
      const int32_t sx = std::clamp(x - 2, 0, 2);
      const int32_t sy = std::clamp(y - 2, 0, 1);
      EXPECT_EQ(At(grown, x, y), Numbered(sx, sy)) << x << "," << y;
    }
  }
}

// Shrinking by 1 removes one pixel from each side, so 5 × 4 becomes 3 × 2 starting at source (1,
// 1).
TEST(GrowCanvasTest, ModeTwoCropsAndOtherCasesAsStated) {
  auto picture = MakeNumberedPicture(5, 4);
  Picture cropped(Services()->GrowCanvas(picture.get(), 1, kGrowShrink, kBlue));
  ASSERT_EQ(cropped->header.width, 3);
  ASSERT_EQ(cropped->header.height, 2);
  EXPECT_EQ(At(cropped, 0, 0), Numbered(1, 1));
  EXPECT_EQ(At(cropped, 2, 1), Numbered(3, 2));

  // A border of zero or less returns a plain copy, even with the unknown mode 7.
  for (int32_t border : {0, -3}) {
    Picture copy(Services()->GrowCanvas(picture.get(), border, 7, kBlue));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(testing::AllPixels(copy.get()), testing::AllPixels(picture.get()));
  }
  // Mode 3 with a positive border gives nullptr, and so does a border so large that the new size
  // cannot be made.
  EXPECT_EQ(Services()->GrowCanvas(picture.get(), 1, 3, kBlue), nullptr);
  EXPECT_EQ(Services()->GrowCanvas(picture.get(), 1 << 30, kGrowWithColour, kBlue), nullptr);
}

// The two corners, the expected size of the result and the picture position of the result's first
// pixel.
struct CropCase {
  const char* name;
  int32_t x0, y0, x1, y1;
  int32_t width, height;
  int32_t left, bottom;  // where result pixel (0, 0) lies on the 4 × 3 picture
};

// The result spans the ends in either order, as |x1 − x0| by |y1 − y0|, except that equal ends
// give one pixel. Pixels that fall outside the 4 × 3 picture come out opaque black.
TEST(CropCopyTest, CopiesTheRectangleAndBlackensWhatLeavesThePicture) {
  const CropCase cases[] = {
      {"inside", 1, 1, 3, 2, 2, 1, 1, 1},
      {"ends given in reverse", 3, 2, 1, 1, 2, 1, 1, 1},
      {"partly left", -2, 0, 2, 3, 4, 3, -2, 0},
      {"partly above and right", 2, 1, 6, 5, 4, 4, 2, 1},
      {"equal ends: one pixel", 2, 1, 2, 1, 1, 1, 2, 1},
      {"equal ends at zero keep column zero", 0, 0, 0, 3, 1, 3, 0, 0},
      {"wholly left", -5, 0, 0, 3, 5, 3, -5, 0},
      {"wholly above", 0, 3, 4, 6, 4, 3, 0, 3},
      {"wholly right", 4, 0, 9, 1, 5, 1, 4, 0},
  };
  auto picture = MakeNumberedPicture(4, 3);
  for (const CropCase& c : cases) {
    Picture crop(Services()->CropCopy(picture.get(), c.x0, c.y0, c.x1, c.y1, nullptr));
    ASSERT_NE(crop, nullptr) << c.name;
    ASSERT_EQ(crop->header.width, c.width) << c.name;
    ASSERT_EQ(crop->header.height, c.height) << c.name;
    for (int32_t v = 0; v < c.height; ++v) {
      for (int32_t u = 0; u < c.width; ++u) {
        // Maps the result pixel back to its position on the source picture.
        const int32_t x = c.left + u, y = c.bottom + v;
        const bool inside = x >= 0 && x < 4 && y >= 0 && y < 3;
        EXPECT_EQ(At(crop, u, v), inside ? Numbered(x, y) : kBlack)
            << c.name << " at " << u << "," << v;
      }
    }
  }
}

// The target is reshaped to the crop's 2 × 2 size. Cropping into the source's own block shrinks it
// to 3 × 2 with the right pixels. A span from INT32_MIN to INT32_MAX cannot be made and gives
// nullptr.
TEST(CropCopyTest, FillsATargetAndSurvivesItsOwnBlock) {
  auto picture = MakeNumberedPicture(4, 3);
  Picture target(Services()->CreateImage32(4, 3, nullptr));
  EXPECT_EQ(Services()->CropCopy(picture.get(), 1, 0, 3, 2, target.get()), target.get());
  EXPECT_EQ(target->header.width, 2);
  EXPECT_EQ(At(target, 1, 1), Numbered(2, 1));

  EXPECT_EQ(Services()->CropCopy(picture.get(), 1, 1, 4, 3, picture.get()), picture.get());
  EXPECT_EQ(picture->header.width, 3);
  EXPECT_EQ(At(picture, 0, 0), Numbered(1, 1));
  EXPECT_EQ(At(picture, 2, 1), Numbered(3, 2));
  EXPECT_EQ(Services()->CropCopy(picture.get(), INT32_MIN, 0, INT32_MAX, 1, nullptr), nullptr);
}

// A 3 × 3 source is placed at (x, y) on a 4 × 4 destination. Only the overlap is visited, row by
// row with x changing fastest, and placements wholly outside visit nothing.
TEST(BlitTest, ClipsToBothPictures) {
  struct Case {
    int32_t x, y;
    std::vector<std::pair<int32_t, int32_t>> visited;  // source pixels, in order
  };
  const Case cases[] = {
      {-1, -1, {{1, 1}, {2, 1}, {1, 2}, {2, 2}}},
      {3, 3, {{0, 0}}},
      {-3, 0, {}},
      {0, 4, {}},
      {2, -2, {{0, 2}, {1, 2}}},
  };
  for (const Case& c : cases) {
    auto destination = MakePicture(4, 4, kBlack);
    auto source = MakeNumberedPicture(3, 3);
    std::vector<std::pair<int32_t, int32_t>> seen;
    // The callback captures nothing, so the test state reaches it through the data pointer.
    struct Walk {
      std::vector<std::pair<int32_t, int32_t>>* seen;
      DibImage* destination;
      int32_t x, y;
    } walk{&seen, destination.get(), c.x, c.y};
    // The returned count must equal the number of overlapping pixels the callback saw.
    const int32_t count = Services()->ForEachOverlapWithData(
        destination.get(), c.x, c.y, source.get(),
        [](uint32_t* to, uint32_t* from, void* data) -> int32_t {
          auto* w = static_cast<Walk*>(data);
          const int32_t u = static_cast<int32_t>((*from >> 16) & 0xff);
          const int32_t v = static_cast<int32_t>((*from >> 8) & 0xff);
          // The destination pixel passed first is the one at (x + u, y + v).
          EXPECT_EQ(to, &At(w->destination, w->x + u, w->y + v));
          w->seen->emplace_back(u, v);
          return 0;
        },
        &walk);
    EXPECT_EQ(seen, c.visited) << c.x << "," << c.y;
    EXPECT_EQ(count, static_cast<int32_t>(c.visited.size()));

    // Blit without blending clips the same way, reports the same count and copies each visited
    // source pixel unchanged.
    EXPECT_EQ(Services()->Blit(destination.get(), c.x, c.y, source.get(), 0), count);
    for (auto [u, v] : c.visited) EXPECT_EQ(At(destination, c.x + u, c.y + v), Numbered(u, v));
  }
}

// With flag 1, the source is laid over the destination by alpha (this is the 128-over-opaque case,
// which gives 0xff000096). With flag 0, the source pixel replaces the destination, alpha included.
TEST(BlitTest, BlendFlagChoosesAlphaOver) {
  auto destination = MakePicture(1, 1, 0xff000064u);
  auto source = MakePicture(1, 1, 0x800000c8u);
  Services()->Blit(destination.get(), 0, 0, source.get(), 1);
  EXPECT_EQ(At(destination, 0, 0), 0xff000096u);
  Services()->Blit(destination.get(), 0, 0, source.get(), 0);
  EXPECT_EQ(At(destination, 0, 0), 0x800000c8u);
}

}  // namespace
}  // namespace velmora::rasterkit
