/*
 * Drives the crop frame's pointer handling the way a press, drag and release would. StartCropDrag
 * records a grip, the rectangle, the press point and whether proportions are locked. Each
 * DragCropTo moves the rectangle and may change the drag's grip, and OrderedCrop then puts crossed
 * edges back in order, as a release does. Further tests cover MoveCropBy's clamping to the
 * picture, OrderedCrop on its own, which grips count as corners or edges, and ProjectCornerDrag's
 * projection in whole pixels.
 */
#include "imaging/crop_frame.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmora::imaging {
namespace {

constexpr float kNear = 1e-6f;

void ExpectRect(const CropRect& actual, const CropRect& expected, const std::string& name) {
  EXPECT_NEAR(actual.left, expected.left, kNear) << name;
  EXPECT_NEAR(actual.top, expected.top, kNear) << name;
  EXPECT_NEAR(actual.right, expected.right, kNear) << name;
  EXPECT_NEAR(actual.bottom, expected.bottom, kNear) << name;
}

// A press of `grip` at `press` on `start`, dragged through `path`, then ordered as a
// release orders it.
struct DragCase {
  const char* name;
  CropRect start;
  CropGrip grip;
  bool locked;
  CropPoint press;
  std::vector<CropPoint> path;
  CropRect expected;
  CropGrip gripAtEnd;
};

TEST(CropFrameDrag, PutsTheRectangleWhereThePointerLeadsIt) {
  const CropRect box{0.2f, 0.2f, 0.6f, 0.4f};  // 0.4 x 0.2: twice as wide as high
  // Locked corner, traced: dragging the bottom-right from 0.6, 0.4 to 0.8, 0.4 is measured from
  // the fixed top-left at 0.2, 0.2, giving 0.6, 0.2. Projected onto the diagonal 0.4, 0.2, that is
  // (0.24 + 0.04) / 0.2 = 1.4 times the box, or 0.56 x 0.28, so right is 0.76 and bottom is 0.48.
  // Toward 1, 1 the same sum gives 2.4 times, which would reach 1.16, so the width stops at 0.8
  // and the height follows at 0.4.
  const DragCase cases[] = {
      {"an edge moves its side only", box, CropGrip::kLeftEdge, false, {0.2, 0.3},
       {{0.1, 0.9}}, {0.1f, 0.2f, 0.6f, 0.4f}, CropGrip::kLeftEdge},
      {"an unlocked corner goes where the pointer is", box, CropGrip::kBottomRight, false,
       {0.6, 0.4}, {{0.9, 0.5}}, {0.2f, 0.2f, 0.9f, 0.5f}, CropGrip::kBottomRight},
      {"an unlocked corner past its opposite is ordered at the release", box, CropGrip::kTopLeft,
       false, {0.2, 0.2}, {{0.8, 0.7}}, {0.6f, 0.4f, 0.8f, 0.7f}, CropGrip::kTopLeft},
      {"a new rectangle runs from the press to the pointer", box, CropGrip::kNewRect, false,
       {0.7, 0.8}, {{0.5, 0.9}}, {0.5f, 0.8f, 0.7f, 0.9f}, CropGrip::kNewRect},
      {"a locked corner projects onto the diagonal and keeps the ratio", box,
       CropGrip::kBottomRight, true, {0.6, 0.4}, {{0.8, 0.4}}, {0.2f, 0.2f, 0.76f, 0.48f},
       CropGrip::kBottomRight},
      {"a locked corner stops at the right edge, the ratio kept", box, CropGrip::kBottomRight,
       true, {0.6, 0.4}, {{1.0, 1.0}}, {0.2f, 0.2f, 1.0f, 0.6f}, CropGrip::kBottomRight},
      {"a locked corner stops at the top edge, the ratio kept", box, CropGrip::kTopLeft, true,
       {0.2, 0.2}, {{0.0, 0.0}}, {0.0f, 0.1f, 0.6f, 0.4f}, CropGrip::kTopLeft},
      {"a locked corner crossing its opposite goes on as that corner", box, CropGrip::kTopLeft,
       true, {0.2, 0.2}, {{0.3, 0.3}, {0.8, 0.5}}, {0.6f, 0.4f, 0.8f, 0.5f},
       CropGrip::kBottomRight},
      {"a locked corner past only one side stays that corner", box, CropGrip::kTopLeft, true,
       {0.2, 0.2}, {{0.8, 0.3}}, {0.4f, 0.3f, 0.6f, 0.4f}, CropGrip::kTopLeft},
      {"a locked new rectangle waits until the pointer has left the press both ways", box,
       CropGrip::kNewRect, true, {0.5, 0.5}, {{0.7, 0.5}}, box, CropGrip::kNewRect},
      {"a locked new rectangle takes the old proportions from the press", box,
       CropGrip::kNewRect, true, {0.5, 0.5}, {{0.3, 0.3}}, {0.26f, 0.38f, 0.5f, 0.5f},
       CropGrip::kTopLeft},
      {"a move keeps the size", box, CropGrip::kMove, false, {0.4, 0.3}, {{0.5, 0.6}},
       {0.3f, 0.5f, 0.7f, 0.7f}, CropGrip::kMove},
      {"a move stops at the right and bottom edges", box, CropGrip::kMove, false, {0.4, 0.3},
       {{1.0, 1.0}}, {0.6f, 0.8f, 1.0f, 1.0f}, CropGrip::kMove},
      {"a move stops at the left and top edges", box, CropGrip::kMove, true, {0.4, 0.3},
       {{0.0, 0.0}}, {0.0f, 0.0f, 0.4f, 0.2f}, CropGrip::kMove},
  };
  for (const DragCase& c : cases) {
    CropRect rect = c.start;
    CropDrag drag = StartCropDrag(c.grip, rect, c.press, c.locked);
    for (const CropPoint& point : c.path) DragCropTo(drag, rect, point);
    // Only a locked drag changes grip: the unlocked top-left dragged past its opposite stays
    // kTopLeft. The locked new rectangle from 0.5, 0.5 to 0.3, 0.3 projects onto 2 : 1 as (0.4 +
    // 0.2) / 5 = 0.12, giving 0.24 x 0.12 up and left of the press, so it becomes kTopLeft.
    EXPECT_EQ(drag.grip, c.gripAtEnd) << c.name;
    ExpectRect(OrderedCrop(rect), c.expected, c.name);
  }
}

// Every corner, dragged from one press to points inside, on and beyond the picture's edges, must
// stay within [0, 1] and keep the 2 : 1 ratio.
TEST(CropFrameDrag, LockedCornerKeepsTheRatioWherePointerGoes) {
  const CropRect box{0.3f, 0.4f, 0.5f, 0.5f};  // 2 : 1
  const CropPoint points[] = {{0.9, 0.45}, {0.35, 0.95}, {0.0, 1.0}, {1.0, 0.0}, {0.31, 0.41}};
  for (const CropGrip grip : {CropGrip::kTopLeft, CropGrip::kTopRight, CropGrip::kBottomLeft,
                              CropGrip::kBottomRight}) {
    for (const CropPoint& point : points) {
      CropRect rect = box;
      CropDrag drag = StartCropDrag(grip, rect, {0.4, 0.45}, true);
      DragCropTo(drag, rect, point);
      const CropRect r = OrderedCrop(rect);
      const std::string name = std::to_string(static_cast<int>(grip)) + " to " +
                               std::to_string(point.x) + ", " + std::to_string(point.y);
      EXPECT_GE(r.left, 0.0f) << name;
      EXPECT_GE(r.top, 0.0f) << name;
      EXPECT_LE(r.right, 1.0f) << name;
      EXPECT_LE(r.bottom, 1.0f) << name;
      // The ratio is checked only when the height is over 0.01, so a box squeezed nearly flat is
      // not divided by almost nothing.
      if (r.bottom - r.top > 0.01f) {
        EXPECT_NEAR((r.right - r.left) / (r.bottom - r.top), 2.0f, 1e-4f) << name;
      }
    }
  }
}

TEST(CropFrameDrag, OnlyCornersAndEdgesCountAsSuch) {
  EXPECT_FALSE(IsCornerGrip(CropGrip::kMove));
  EXPECT_TRUE(IsCornerGrip(CropGrip::kTopLeft));
  EXPECT_TRUE(IsCornerGrip(CropGrip::kBottomRight));
  EXPECT_FALSE(IsCornerGrip(CropGrip::kLeftEdge));
  EXPECT_FALSE(IsEdgeGrip(CropGrip::kBottomRight));
  EXPECT_TRUE(IsEdgeGrip(CropGrip::kLeftEdge));
  EXPECT_TRUE(IsEdgeGrip(CropGrip::kBottomEdge));
}

// MoveCropBy keeps the size and stops at the edges: 0.5, 0.5, 0.9, 0.8 moved by 0.5 each way would
// reach 1.4 and 1.3, so it ends at right 1.0 and bottom 1.0 with its 0.4 x 0.3 size, leaving left
// at 0.6 and top at 0.7.
TEST(CropFrameMove, StopsAtThePicturesEdges) {
  struct Case {
    const char* name;
    CropRect start;
    float dx, dy;
    CropRect expected;
  } const cases[] = {
      {"inside", {0.2f, 0.2f, 0.4f, 0.5f}, 0.1f, -0.1f, {0.3f, 0.1f, 0.5f, 0.4f}},
      {"past the left", {0.1f, 0.2f, 0.3f, 0.5f}, -0.5f, 0.0f, {0.0f, 0.2f, 0.2f, 0.5f}},
      {"past the bottom right", {0.5f, 0.5f, 0.9f, 0.8f}, 0.5f, 0.5f, {0.6f, 0.7f, 1.0f, 1.0f}},
      {"reversed corners are ordered first", {0.4f, 0.5f, 0.2f, 0.2f}, 0.1f, 0.0f,
       {0.3f, 0.2f, 0.5f, 0.5f}},
      {"the whole picture cannot move", {0.0f, 0.0f, 1.0f, 1.0f}, 0.2f, -0.2f,
       {0.0f, 0.0f, 1.0f, 1.0f}},
  };
  for (const Case& c : cases) ExpectRect(MoveCropBy(c.start, c.dx, c.dy), c.expected, c.name);
}

// Only the crossed pair is swapped, and input already in order comes back unchanged.
TEST(CropFrameOrder, SwapsOnlyTheCrossedPair) {
  EXPECT_EQ(OrderedCrop({0.6f, 0.2f, 0.1f, 0.4f}), (CropRect{0.1f, 0.2f, 0.6f, 0.4f}));
  EXPECT_EQ(OrderedCrop({0.1f, 0.7f, 0.6f, 0.4f}), (CropRect{0.1f, 0.4f, 0.6f, 0.7f}));
  EXPECT_EQ(OrderedCrop({0.1f, 0.2f, 0.6f, 0.4f}), (CropRect{0.1f, 0.2f, 0.6f, 0.4f}));
}

// The expected sizes fit a projection of the pointer, given from the box centre, onto the
// direction w0, h0, then doubled: for 300 x 100 and the point 150, 150, (150 * 300 + 150 * 100) /
// (300 * 300 + 100 * 100) = 0.6, and 0.6 * 300 = 180 and 0.6 * 100 = 60 are half of 360 x 120.
TEST(TargetCornerDrag, ProjectsOntoTheDiagonal) {
  struct Case {
    int32_t w0, h0, bx, by, width, height;
  } const cases[] = {
      {300, 100, 150, 150, 360, 120},
      {200, 100, 100, 30, 184, 92},
      {200, 100, 0, 0, 2, 2},  // a point at the centre gives the smallest box
      {100, 100, 50, 50, 100, 100},
      {100, 300, 10, 200, 122, 366},
  };
  for (const Case& c : cases) {
    int32_t width = 0, height = 0;
    ProjectCornerDrag(c.w0, c.h0, c.bx, c.by, &width, &height);
    EXPECT_EQ(width, c.width) << c.w0 << "x" << c.h0 << " to " << c.bx << ", " << c.by;
    EXPECT_EQ(height, c.height) << c.w0 << "x" << c.h0 << " to " << c.bx << ", " << c.by;
  }
}

}  // namespace
}  // namespace velmora::imaging
