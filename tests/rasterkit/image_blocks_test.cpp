/*
 * Checks the picture blocks that the raster services create, copy and free. Creation writes a
 * 40-byte header and zeroed pixels, and 24-bit rows and mask rows are padded to four bytes.
 * Impossible sizes give null, and null arguments are ignored or give null, 0 or 1. A copy either
 * re-initialises its target or refuses it, and transfers return byte counts. Each picture lives in
 * a fixture unique_ptr whose deleter calls the matching Free function, so every test also frees
 * what it creates.
 */
#include "plugins/rasterkit/image_blocks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "tests/rasterkit/picture_fixture.h"

namespace velmora::rasterkit {
namespace {

using testing::MakeNumberedPicture;
using testing::Mask;
using testing::Picture;
using testing::Picture24;

TEST(ImageBlocksTest, CreateImage32WritesTheHeader) {
  Picture picture(Services()->CreateImage32(3, 2, nullptr));
  ASSERT_NE(picture, nullptr);
  const BitmapInfoHeader& h = picture->header;
  // size holds the header's own byte count; sizeImage and clrUsed stay 0 even though the pixels
  // follow.
  EXPECT_EQ(h.size, 40u);
  EXPECT_EQ(h.width, 3);
  EXPECT_EQ(h.height, 2);
  EXPECT_EQ(h.planes, 1);
  EXPECT_EQ(h.bitCount, 32);
  EXPECT_EQ(h.compression, 0u);
  EXPECT_EQ(h.sizeImage, 0u);
  EXPECT_EQ(h.clrUsed, 0u);
  // 64 bytes: the pixels end where the block ends (ASan checks the size).
  Pixels(picture.get())[5] = 0x12345678u;
}

// Pictures of several megabytes get memory of their own (mapped, not from the heap):
// they start zeroed like the others, hold every pixel, and go back through the same free,
// in any order among small ones.
TEST(ImageBlocksTest, LargePicturesStartZeroedAndFreeLikeSmallOnes) {
  struct Case {
    int32_t width, height;
  };
  // The first three need 4,194,304, 8,294,400 and 24,020,004 pixel bytes, and 3001 × 2001 is odd
  // in both directions. The 7 × 5 case is a small picture that lives among the large ones.
  const Case cases[] = {{1024, 1024}, {1920, 1080}, {3001, 2001}, {7, 5}};
  std::vector<Picture> kept;
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.width << " x " << c.height);
    Picture picture(Services()->CreateImage32(c.width, c.height, nullptr));
    ASSERT_NE(picture, nullptr);
    // size_t{1} comes first so that width × height is multiplied in size_t rather than in int32_t.
    const size_t count = size_t{1} * c.width * c.height;
    const uint32_t* pixels = Pixels(picture.get());
    EXPECT_TRUE(std::all_of(pixels, pixels + count, [](uint32_t p) { return p == 0; }));
    Services()->FillImage32(picture.get(), 0xFF102030u);
    // The last pixel is checked, so the fill must reach the very end of the block.
    EXPECT_EQ(Pixels(picture.get())[count - 1], 0xFF102030u);
    Picture copy(Services()->CopyImage32(picture.get(), nullptr));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(std::memcmp(Pixels(copy.get()), pixels, count * 4), 0);
    // The copies outlive the loop, but each original is freed at the end of its own pass.
    kept.push_back(std::move(copy));
  }
  // This frees the 1920 × 1080 copy while copies made before and after it are still alive; the
  // rest go when the vector is destroyed.
  kept.erase(kept.begin() + 1);  // freed out of order
}

TEST(ImageBlocksTest, Image24RowsArePaddedToFourBytes) {
  // Each row is 5 pixels × 3 bytes = 15 bytes plus one zero pad byte, so 16 bytes a row and 32 in
  // all.
  const uint8_t rows[2][16] = {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 0},
                               {21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 0}};
  Picture24 picture(Services()->CreateImage24(5, 2, rows));
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->header.bitCount, 24);
  EXPECT_EQ(PixelBytes(picture.get()), 32u);
  uint8_t out[32];
  EXPECT_EQ(Services()->GetPixels24(picture.get(), out), 32);
  EXPECT_EQ(std::memcmp(out, rows, 32), 0);
  // Byte 16 is the first byte of the second row, so that row starts after the pad byte, not at
  // byte 15.
  EXPECT_EQ(Bytes(picture.get())[16], 21);
}

TEST(ImageBlocksTest, ImpossibleSizesGiveNoPicture) {
  struct Size {
    int32_t width, height;
  };
  // The sizes are negative sides; 16385 × 16384 × 4 = 1,073,807,360 bytes, just past 2^30; (1 <<
  // 29) × 4 = 2^31 bytes; and 65536 × 65536 = 2^32 pixels, which wraps to 0 in 32 bits.
  const Size impossible[] = {{-1, 1}, {1, -1}, {16385, 16384}, {1 << 29, 1}, {65536, 65536}};
  for (const Size& s : impossible) {
    EXPECT_EQ(Services()->CreateImage32(s.width, s.height, nullptr), nullptr)
        << s.width << "x" << s.height;
    EXPECT_EQ(Services()->CreateImage24(s.width, s.height, nullptr), nullptr);
    EXPECT_EQ(Services()->CreateMask(s.width, s.height, nullptr), nullptr);
    EXPECT_EQ(
        Services()->ResizedCopy32(MakeNumberedPicture(2, 2).get(), s.width, s.height, nullptr),
        nullptr);
  }
  // A zero size is not impossible: it still gives a picture.
  Picture empty(Services()->CreateImage32(0, 0, nullptr));
  EXPECT_NE(empty, nullptr);
}

TEST(ImageBlocksTest, NullPicturesAreIgnored) {
  RasterServices* s = Services();
  s->FreeImage32(nullptr);
  s->FreeImage24(nullptr);
  s->FreeMask(nullptr);
  EXPECT_EQ(s->CopyImage32(nullptr, nullptr), nullptr);
  EXPECT_EQ(s->CopyImage24(nullptr, nullptr), nullptr);
  EXPECT_EQ(s->ToImage24(nullptr), nullptr);
  EXPECT_EQ(s->GrowCanvas(nullptr, 1, 0, 0), nullptr);
  EXPECT_EQ(s->CropCopy(nullptr, 0, 0, 1, 1, nullptr), nullptr);
  EXPECT_EQ(s->HalveInto(nullptr, nullptr), nullptr);
  EXPECT_EQ(s->ResizedCopy32(nullptr, 2, 2, nullptr), nullptr);
  EXPECT_EQ(s->ResizedCopy24(nullptr, 2, 2), nullptr);
  EXPECT_EQ(s->DibToImage32(nullptr, nullptr, nullptr, 0), nullptr);
  EXPECT_EQ(s->PackedDibToImage32(nullptr, nullptr), nullptr);
  // Here null gives 1, where a successful interpolation returns 0.
  EXPECT_EQ(s->InterpolateInto(nullptr, nullptr), 1);
  s->ScaleInto(nullptr, nullptr);
  s->ResampleInto(nullptr, nullptr);
  s->RotateClockwise(nullptr);
  s->RotateCounterClockwise(nullptr);
  s->Rotate180(nullptr);
  s->FillImage32(nullptr, 0);
  s->SwapRedBlue32(nullptr);
  s->FlattenOnBlack(nullptr);
  s->DrawLine(nullptr, 0, 0, 3, 3, 0);
  EXPECT_EQ(s->FillTriangle(nullptr, 0, 0, 1, 1, 2, 0, 0), nullptr);
  EXPECT_EQ(s->ExpandMask17Levels(nullptr), 0);
  EXPECT_EQ(s->Blit(nullptr, 0, 0, nullptr, 0), 0);
  s->DrawMaskInColour(nullptr, 0, 0, nullptr, 0);
  auto picture = MakeNumberedPicture(2, 2);
  // A null mask or table must leave the picture as it was, which the comparison with a fresh
  // numbered picture confirms.
  s->DrawMaskInColour(picture.get(), 0, 0, nullptr, 0xffffffffu);
  s->DrawIndexedMask(picture.get(), 0, 0, nullptr, nullptr);
  EXPECT_EQ(testing::AllPixels(picture.get()), testing::AllPixels(MakeNumberedPicture(2, 2).get()));
}

TEST(ImageBlocksTest, CopiesAndTargets) {
  auto picture = MakeNumberedPicture(3, 2);
  Picture copy(Services()->CopyImage32(picture.get(), nullptr));
  EXPECT_EQ(testing::AllPixels(copy.get()), testing::AllPixels(picture.get()));

  // A target is re-initialised to the copied size.
  Picture target(Services()->CreateImage32(2, 3, nullptr));
  // When a target is given, its own pointer is returned.
  EXPECT_EQ(Services()->CopyImage32(picture.get(), target.get()), target.get());
  EXPECT_EQ(target->header.width, 3);
  EXPECT_EQ(target->header.height, 2);
  EXPECT_EQ(testing::AllPixels(target.get()), testing::AllPixels(picture.get()));

  // A 24-bit target of another size is refused and left as it was.
  Picture24 small(Services()->ToImage24(picture.get()));
  Picture24 other(Services()->CreateImage24(2, 3, nullptr));
  Services()->FillImage24(other.get(), 0x00abcdefu);
  // A 2 × 3 target against a 3 × 2 source is refused. 0xef is the blue byte of the fill, stored
  // first, so this shows the pixels were not touched.
  EXPECT_EQ(Services()->CopyImage24(small.get(), other.get()), nullptr);
  EXPECT_EQ(other->header.width, 2);
  EXPECT_EQ(Bytes(other.get())[0], 0xef);
  Picture24 same(Services()->CreateImage24(3, 2, nullptr));
  EXPECT_EQ(Services()->CopyImage24(small.get(), same.get()), same.get());
  EXPECT_EQ(std::memcmp(Bytes(same.get()), Bytes(small.get()), PixelBytes(small.get())), 0);
}

TEST(ImageBlocksTest, ToImage24DropsAlpha) {
  auto picture = testing::MakePicture(2, 1, {0x80112233u, 0x00445566u});
  Picture24 result(Services()->ToImage24(picture.get()));
  // Each pixel is stored as blue, green, red; both alpha bytes vanish, and the 6 bytes are padded
  // to 8 with zeros.
  const uint8_t expected[8] = {0x33, 0x22, 0x11, 0x66, 0x55, 0x44, 0, 0};
  EXPECT_EQ(std::memcmp(Bytes(result.get()), expected, 8), 0);
}

TEST(ImageBlocksTest, MaskAndPixelTransfersCountBytes) {
  // A 3-wide mask row is padded to 4 bytes, so the count of 8 includes the two pad bytes.
  const uint8_t bytes[8] = {1, 2, 3, 0, 4, 5, 6, 0};
  Mask mask(Services()->CreateMask(3, 2, nullptr));
  EXPECT_EQ(Services()->SetMaskBytes(mask.get(), bytes), 8);
  uint8_t out[8] = {};
  EXPECT_EQ(Services()->GetMaskBytes(mask.get(), out), 8);
  EXPECT_EQ(std::memcmp(out, bytes, 8), 0);

  auto picture = MakeNumberedPicture(2, 2);
  uint32_t pixels[4];
  // 2 × 2 pixels × 4 bytes gives 16.
  EXPECT_EQ(Services()->GetPixels32(picture.get(), pixels), 16);
  pixels[0] = 1;
  EXPECT_EQ(Services()->SetPixels32(picture.get(), pixels), 16);
  EXPECT_EQ(Pixels(picture.get())[0], 1u);
}

}  // namespace
}  // namespace velmora::rasterkit
