/*
 * Checks line drawing against a step-by-step error-term walk on unclipped coordinates, keeping
 * only the points that land in the picture, for both orders of ends. It also checks span and
 * rectangle fills for end order and clipping, and triangle fills row by row, including corners off
 * the picture, a tall picture and extreme or undefined corners. Inked collects every pixel equal
 * to the ink colour, so each test compares whole sets of pixels.
 */
#include "plugins/rasterkit/drawing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

#include "tests/rasterkit/picture_fixture.h"

namespace velmora::rasterkit {
namespace {

using testing::At;
using testing::MakePicture;
using PixelSet = std::set<std::pair<int32_t, int32_t>>;

// Background that every picture starts with.
constexpr uint32_t kBack = 0xff000000u;
// Ink colour, which no other pixel in these tests has.
constexpr uint32_t kInk = 0xffffffffu;

// Gathers every (x, y) whose pixel equals the ink colour.
PixelSet Inked(DibImage* image) {
  PixelSet inked;
  for (int32_t y = 0; y < image->header.height; ++y) {
    for (int32_t x = 0; x < image->header.width; ++x) {
      if (At(image, x, y) == kInk) inked.emplace(x, y);
    }
  }
  return inked;
}

// The error-term walk step by step over unclipped coordinates, kept to the picture.
PixelSet ReferenceLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t width,
                       int32_t height) {
  PixelSet kept;
  auto keep = [&](int64_t x, int64_t y) {
    if (x >= 0 && x < width && y >= 0 && y < height) kept.emplace(x, y);
  };
  // 64-bit differences keep ends near the int32 limits from overflowing.
  const int64_t dx = std::llabs(int64_t{x1} - x0), dy = std::llabs(int64_t{y1} - y0);
  // The walk steps along the longer axis, and a tie goes to x.
  const bool alongX = dx >= dy;
  // Swapping makes the walk always advance along the long axis.
  if (alongX ? x0 > x1 : y0 > y1) {
    std::swap(x0, x1);
    std::swap(y0, y1);
  }
  // Both ends are kept directly, and the loop below adds only the longDiff − 1 points between
  // them.
  keep(x0, y0);
  keep(x1, y1);
  const int64_t longDiff = alongX ? dx : dy, shortDiff = alongX ? dy : dx;
  // Tracing (0, 0) to (4, 2): err is 0, then −4, 0, −4, so the walk moves across at t = 1 and t =
  // 3 and gives (1, 1), (2, 1), (3, 2).
  int64_t err = 2 * shortDiff - longDiff;
  int64_t x = x0, y = y0;
  for (int64_t t = 1; t < longDiff; ++t) {
    // The step is decided before err is updated, so a zero error term moves across.
    const bool move = err >= 0;
    err += 2 * shortDiff;
    if (move) err -= 2 * longDiff;
    if (alongX) {
      ++x;
      if (move) y += y1 > y0 ? 1 : -1;
    } else {
      ++y;
      if (move) x += x1 > x0 ? 1 : -1;
    }
    keep(x, y);
  }
  return kept;
}

// These are the points of the walk traced above, and the reversed call must give the same set.
TEST(DrawLineTest, SetsTheStatedPixelsWhicheverEndComesFirst) {
  const PixelSet expected = {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}};
  for (bool reversed : {false, true}) {
    auto picture = MakePicture(6, 4, kBack);
    if (reversed) {
      Services()->DrawLine(picture.get(), 4, 2, 0, 0, kInk);
    } else {
      Services()->DrawLine(picture.get(), 0, 0, 4, 2, kInk);
    }
    EXPECT_EQ(Inked(picture.get()), expected) << "reversed " << reversed;
  }
}

TEST(DrawLineTest, MatchesTheStepwiseWalkWhenClipped) {
  struct Line {
    int32_t x0, y0, x1, y1;
  };
  // The cases include steep and shallow lines, a single point, level and upright lines, and ends a
  // million pixels outside the picture.
  const Line lines[] = {{0, 0, 1, 3},
                        {-3, -1, 9, 5},
                        {7, -4, -2, 6},
                        {2, 2, 2, 2},
                        {-5, 3, 20, 3},
                        {3, -10, 3, 30},
                        {-1000000, -3, 1000000, 9},
                        {9, 1000000, 0, -1000000}};
  for (const Line& l : lines) {
    for (bool reversed : {false, true}) {
      auto picture = MakePicture(8, 7, kBack);
      if (reversed) {
        Services()->DrawLine(picture.get(), l.x1, l.y1, l.x0, l.y0, kInk);
      } else {
        Services()->DrawLine(picture.get(), l.x0, l.y0, l.x1, l.y1, kInk);
      }
      EXPECT_EQ(Inked(picture.get()), ReferenceLine(l.x0, l.y0, l.x1, l.y1, 8, 7))
          << l.x0 << "," << l.y0 << " to " << l.x1 << "," << l.y1 << " reversed " << reversed;
    }
  }
}

TEST(DrawLineTest, EndsAtTheLimitsOfTheCoordinatesDrawOnlyThePartInside) {
  auto picture = MakePicture(8, 7, kBack);
  // Ends at the int32 limits must ink exactly one pixel in each of the 8 columns, all on row 3.
  Services()->DrawLine(picture.get(), INT32_MIN, 0, INT32_MAX, 6, kInk);
  const PixelSet inked = Inked(picture.get());
  ASSERT_EQ(inked.size(), 8u);
  for (auto [x, y] : inked) EXPECT_EQ(y, 3) << x;
}

TEST(FillSpanTest, FillsBetweenEitherOrderOfEndsAndClips) {
  auto picture = MakePicture(12, 2, kBack);
  // The ends come in either order, the fill is inclusive, and the count of pixels set is returned:
  // 2 to 10 gives 9.
  EXPECT_EQ(Services()->FillSpan(picture.get(), 10, 2, 1, kInk), 9);
  PixelSet expected;
  for (int32_t x = 2; x <= 10; ++x) expected.emplace(x, 1);
  EXPECT_EQ(Inked(picture.get()), expected);
  // Rows 2 and −1 lie outside the 12 × 2 picture, so nothing is set. A span from −20 to 40 is
  // clipped to all 12 pixels.
  EXPECT_EQ(Services()->FillSpan(picture.get(), 0, 5, 2, kInk), 0);
  EXPECT_EQ(Services()->FillSpan(picture.get(), 0, 5, -1, kInk), 0);
  EXPECT_EQ(Services()->FillSpan(picture.get(), -20, 40, 0, kInk), 12);

  auto rect = MakePicture(5, 5, kBack);
  // The first pair is expected to bound the rows and the second the columns, inclusive and
  // clipped: rows 3 to 4 and columns 1 to 3.
  Services()->FillRect(rect.get(), 3, 9, 1, 3, kInk);
  expected.clear();
  for (int32_t y = 3; y <= 4; ++y) {
    for (int32_t x = 1; x <= 3; ++x) expected.emplace(x, y);
  }
  EXPECT_EQ(Inked(rect.get()), expected);
}

// corners holds three x, y pairs.
struct TriangleCase {
  const char* name;
  int32_t width, height;
  float corners[6];
  // For each row, the inked columns [first, last]; rows not listed stay empty.
  std::vector<std::tuple<int32_t, int32_t, int32_t>> spans;
};

// The corner triangle inks columns 0 to 4 − r on rows 0 to 3 and leaves its apex row empty.
// Corners wholly above the picture, wholly below row 0, or all on one row ink nothing, and the
// picture is always returned.
TEST(FillTriangleTest, FillsTheRowsEachEdgePairCrosses) {
  const TriangleCase cases[] = {
      {"corner triangle", 6, 6, {0, 0, 4, 0, 0, 4}, {{0, 0, 4}, {1, 0, 3}, {2, 0, 2}, {3, 0, 1}}},
      {"fractional corners",
       6,
       6,
       {0.5f, 0.5f, 4.5f, 2.5f, 0.5f, 4.5f},
       // edges 1-2: rows 1..2, x = 0.5 + (r − 0.5) × 2; 2-3: rows 3..4; 3-1: rows 1..4, x 0.5.
       {{1, 0, 1}, {2, 0, 3}, {3, 0, 3}, {4, 0, 1}}},
      {"all corners above the picture", 4, 4, {0, 4, 3, 6, 1, 9}, {}},
      {"all corners below row 0", 4, 4, {0, -4, 3, -1, 1, -0.5f}, {}},
      {"level triangle", 4, 4, {0, 2, 3, 2, 1, 2}, {}},
  };
  for (const TriangleCase& c : cases) {
    auto picture = MakePicture(c.width, c.height, kBack);
    const float* p = c.corners;
    EXPECT_EQ(Services()->FillTriangle(picture.get(), p[0], p[1], p[2], p[3], p[4], p[5], kInk),
              picture.get());
    PixelSet expected;
    for (auto [row, first, last] : c.spans) {
      for (int32_t x = first; x <= last; ++x) expected.emplace(x, row);
    }
    EXPECT_EQ(Inked(picture.get()), expected) << c.name;
  }
}

TEST(FillTriangleTest, TallPicturesAreFilledToTheTop) {
  // 1800 rows, more than the edge buffers hold without allocating.
  auto picture = MakePicture(3, 1900, kBack);
  Services()->FillTriangle(picture.get(), 0, 0, 2, 0, 2, 1800, kInk);
  for (int32_t row : {0, 450, 1350, 1799}) {
    for (int32_t x = 0; x < 3; ++x) {
      // Row r inks columns from r × 2 / 1800 onwards. Row 450 inks all three columns, and rows
      // 1350 and 1799 ink columns 1 and 2.
      EXPECT_EQ(At(picture, x, row) == kInk, x >= row * 2 / 1800) << x << "," << row;
    }
  }
  // The apex row at 1800 stays background.
  for (int32_t x = 0; x < 3; ++x) EXPECT_EQ(At(picture, x, 1800), kBack);
  // Huge and undefined corners neither crash nor draw outside the picture.
  Services()->FillTriangle(picture.get(), -1e30f, 0, 1e30f, 5, 0, 1e30f, kInk);
  // A NaN corner must not crash either.
  Services()->FillTriangle(picture.get(), NAN, 0, 1, 5, 0, 9, kInk);
}

}  // namespace
}  // namespace velmora::rasterkit
