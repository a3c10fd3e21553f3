/*
 * Checks the anchor arithmetic that places a w x h mark on a W x H picture. The corner anchors
 * take the offsets inward from their edges. Center adds them to the halved sizes, while the two
 * centred edge anchors subtract the horizontal offset instead. Unknown anchor codes and empty or
 * negative sizes give the origin, and each anchor code has a label that converts back, ignoring
 * case.
 */
#include "imaging/watermark/mark_position.h"

#include <gtest/gtest.h>

#include "imaging/watermark/watermark_settings.h"

namespace velmora::imaging::watermark {
namespace {

// One call's arguments and its expected top-left point; the fields follow the MarkPosition
// parameters in order.
struct PositionCase {
  int32_t anchor, dx, dy, W, H, w, h;
  MarkPoint expected;
};

// With W 101 and w 11 the halves are 50 and 5, so Center lands at x 50 - 5 + 3 = 48, and the right
// anchors at 101 - 3 - 11 = 87.
TEST(MarkPosition, EveryAnchorWithOddSizes) {
  const PositionCase cases[] = {
      {kAnchorCenter, 3, 4, 101, 51, 11, 7, {50 - 5 + 3, 25 - 3 + 4}},
      {kAnchorLeftTop, 3, 4, 101, 51, 11, 7, {3, 4}},
      {kAnchorRightTop, 3, 4, 101, 51, 11, 7, {101 - 3 - 11, 4}},
      {kAnchorLeftBottom, 3, 4, 101, 51, 11, 7, {3, 51 - 4 - 7}},
      {kAnchorRightBottom, 3, 4, 101, 51, 11, 7, {101 - 3 - 11, 51 - 4 - 7}},
      {kAnchorBottomCenter, 3, 4, 101, 51, 11, 7, {50 - 5 - 3, 51 - 4 - 7}},
      {kAnchorTopCenter, 3, 4, 101, 51, 11, 7, {50 - 5 - 3, 4}},
      // An even picture and an odd mark tell the two halvings apart: 100/2 - 11/2 = 45
      // and 50/2 - 7/2 = 22, where (100 - 11)/2 = 44 and (50 - 7)/2 = 21.
      {kAnchorCenter, 0, 0, 100, 50, 11, 7, {45, 22}},
      {kAnchorBottomCenter, 0, 0, 100, 50, 11, 7, {45, 50 - 7}},
      // The stated example: 400 x 300, logo 64 x 32, offsets 10, 10.
      {kAnchorRightBottom, 10, 10, 400, 300, 64, 32, {326, 258}},
      // Negative offsets push the mark past the anchored edge.
      {kAnchorRightBottom, -5, -6, 100, 80, 20, 10, {85, 76}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MarkPosition(c.anchor, c.dx, c.dy, c.W, c.H, c.w, c.h), c.expected)
        << "anchor " << c.anchor << " W " << c.W << " w " << c.w;
  }
}

TEST(MarkPosition, HorizontalOffsetSignOnCentredAnchors) {
  // On 100 x 100 with a 20 x 20 mark the centre column is 40; a positive offset moves
  // "Center" right but "Bottom-Center" and "Top-Center" left.
  struct SignCase {
    int32_t anchor, dx, expectedX;
  };
  const SignCase cases[] = {
      {kAnchorCenter, 0, 40},       {kAnchorCenter, 20, 60},       {kAnchorCenter, -20, 20},
      {kAnchorBottomCenter, 0, 40}, {kAnchorBottomCenter, 20, 20}, {kAnchorBottomCenter, -20, 60},
      {kAnchorTopCenter, 0, 40},    {kAnchorTopCenter, 20, 20},    {kAnchorTopCenter, -20, 60},
  };
  for (const auto& c : cases) {
    // Only x is compared, so the fixed vertical offset of 7 plays no part; Top-Center with dx 20
    // gives 40 - 20 = 20.
    EXPECT_EQ(MarkPosition(c.anchor, c.dx, 7, 100, 100, 20, 20).x, c.expectedX)
        << "anchor " << c.anchor << " dx " << c.dx;
  }
}

// Codes 7 and -1 lie outside the seven anchors; the last case has a mark height of -3.
TEST(MarkPosition, UnknownAnchorsAndEmptySizesGiveOrigin) {
  const PositionCase cases[] = {
      {7, 10, 10, 100, 100, 10, 10, {}},
      {-1, 10, 10, 100, 100, 10, 10, {}},
      {kAnchorRightBottom, 10, 10, 0, 100, 10, 10, {}},
      {kAnchorRightBottom, 10, 10, 100, 0, 10, 10, {}},
      {kAnchorRightBottom, 10, 10, 100, 100, 0, 10, {}},
      {kAnchorRightBottom, 10, 10, 100, 100, 10, -3, {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MarkPosition(c.anchor, c.dx, c.dy, c.W, c.H, c.w, c.h), MarkPoint{});
  }
}

TEST(AnchorLabels, RoundTripInCodeOrder) {
  const char* labels[] = {"Center",       "Left-Top",      "Right-Top", "Left-Bottom",
                          "Right-Bottom", "Bottom-Center", "Top-Center"};
  for (int32_t code = 0; code < kAnchorCount; ++code) {
    EXPECT_EQ(AnchorLabel(code), labels[code]);
    EXPECT_EQ(AnchorFromLabel(labels[code]), code);
  }
  // Parsing ignores case, while AnchorLabel gives the capitalised form; an unknown label gives no
  // value and an unknown code an empty label.
  EXPECT_EQ(AnchorFromLabel("right-bottom"), kAnchorRightBottom);
  EXPECT_FALSE(AnchorFromLabel("Middle").has_value());
  EXPECT_EQ(AnchorLabel(7), "");
}

}  // namespace
}  // namespace velmora::imaging::watermark
