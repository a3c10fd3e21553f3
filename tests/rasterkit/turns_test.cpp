#include "plugins/rasterkit/turns.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/rasterkit/picture_fixture.h"

namespace velmora::rasterkit {
namespace {

using testing::MakePicture;

// The 3 × 2 picture, rows in memory order:   d e f   (row 1, the top)
//                                              a b c   (row 0, the bottom)
constexpr uint32_t a = 0xa, b = 0xb, c = 0xc, d = 0xd, e = 0xe, f = 0xf;

struct TurnCase {
  const char* name;
  void (*turn)(DibImage*);
  int32_t width, height;
  std::vector<uint32_t> expected;  // memory order
};

TEST(TurnsTest, MoveEveryPixelWhereTheTurnSays) {
  const TurnCase cases[] = {
      // Clockwise: the old top-left (d) ends at the top right; the bottom row of the result is
      // the old right column read upward.
      {"clockwise", [](DibImage* i) { Services()->RotateClockwise(i); }, 2, 3, {c, f, b, e, a, d}},
      {"counter-clockwise",
       [](DibImage* i) { Services()->RotateCounterClockwise(i); },
       2,
       3,
       {d, a, e, b, f, c}},
      {"half turn", [](DibImage* i) { Services()->Rotate180(i); }, 3, 2, {f, e, d, c, b, a}},
      {"reverse pixels",
       [](DibImage* i) { Services()->ReversePixels(i); },
       3,
       2,
       {f, e, d, c, b, a}},
      {"mirror", [](DibImage* i) { Services()->MirrorHorizontal(i); }, 3, 2, {c, b, a, f, e, d}},
      {"flip", [](DibImage* i) { Services()->FlipVertical(i); }, 3, 2, {d, e, f, a, b, c}},
  };
  for (const TurnCase& t : cases) {
    auto picture = MakePicture(3, 2, {a, b, c, d, e, f});
    t.turn(picture.get());
    EXPECT_EQ(picture->header.width, t.width) << t.name;
    EXPECT_EQ(picture->header.height, t.height) << t.name;
    EXPECT_EQ(testing::AllPixels(picture.get()), t.expected) << t.name;
  }
}

TEST(TurnsTest, FourQuarterTurnsRestoreALargePicture) {
  // Larger than one tile of the turn, with ragged edges.
  auto picture = testing::MakeRandomPicture(77, 45, 3);
  const auto original = testing::AllPixels(picture.get());
  Services()->RotateClockwise(picture.get());
  EXPECT_EQ(picture->header.width, 45);
  EXPECT_EQ(testing::At(picture, 0, 76), original[0]);  // bottom-left goes to top-left
  for (int i = 0; i < 3; ++i) Services()->RotateClockwise(picture.get());
  EXPECT_EQ(testing::AllPixels(picture.get()), original);
  Services()->RotateCounterClockwise(picture.get());
  Services()->RotateClockwise(picture.get());
  EXPECT_EQ(testing::AllPixels(picture.get()), original);
}

}  // namespace
}  // namespace velmora::rasterkit
