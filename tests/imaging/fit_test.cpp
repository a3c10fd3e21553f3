/*
 * Checks FitSize, which scales a source size into a box while keeping its proportions, enlarging
 * or shrinking, and reports failure when either side would fall below one pixel or an input is
 * zero.
 */
#include "imaging/fit.h"

#include <gtest/gtest.h>

namespace velmora::imaging {
namespace {

TEST(FitSize, LargestSizeWithTheSourceProportions) {
  const struct {
    int32_t sw, sh, bw, bh, w, h;
  } cases[] = {
      {100, 50, 300, 300, 300, 150},      // enlarges
      {1000, 500, 200, 30000, 200, 100},  // free height
      {1000, 500, 30000, 200, 400, 200},  // free width
      {400, 300, 100, 200, 100, 75},      // box swapped for a quarter turn
      {6000, 4000, 320, 240, 320, 213},   // truncates
      {4000, 6000, 320, 240, 160, 240},  {300, 300, 199, 199, 199, 199},
      {30, 1000, 100, 100, 3, 100},
  };
  for (const auto& c : cases) {
    FittedSize size;
    ASSERT_TRUE(FitSize(c.sw, c.sh, c.bw, c.bh, &size));
    EXPECT_EQ(size.width, c.w) << c.sw << "x" << c.sh << " in " << c.bw << "x" << c.bh;
    EXPECT_EQ(size.height, c.h) << c.sw << "x" << c.sh << " in " << c.bw << "x" << c.bh;
  }
}

TEST(FitSize, FailsBelowOnePixel) {
  FittedSize size{7, 7};
  EXPECT_FALSE(FitSize(10000, 1, 100, 100, &size));  // height 0.01
  EXPECT_FALSE(FitSize(3, 1000, 100, 100, &size));   // width 0.3
  EXPECT_FALSE(FitSize(0, 10, 100, 100, &size));
  EXPECT_FALSE(FitSize(10, 10, 0, 0, &size));
  // A failed fit leaves the output as it was.
  EXPECT_EQ(size.width, 7);
}

}  // namespace
}  // namespace velmora::imaging
