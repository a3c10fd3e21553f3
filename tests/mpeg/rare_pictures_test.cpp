// Coding tools hardly any stream uses, in streams written here bit by bit: MPEG-1 D
// pictures (DC terms only; the peer decoder skips them, so the expected samples are
// worked out here) and MPEG-2 intra pictures carrying concealment vectors (checked
// against the peer).
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "host/abi/dib_image.h"
#include "plugins/mpeg/video_decoder.h"
#include "tests/mpeg/bit_writer.h"
#include "tests/mpeg/mpeg_test_support.h"

namespace velmora::formats::mpeg::test {
namespace {

constexpr int kWidth = 32;
constexpr int kHeight = 32;
constexpr int kMbWidth = kWidth / 16;
constexpr int kMbHeight = kHeight / 16;

// The DC level of block b (0-3 luma, 4 Cb, 5 Cr) of a macroblock.
int Level(int frame, int mbX, int mbY, int block) {
  if (block < 4) return 60 + 20 * mbX + 30 * mbY + 10 * block + 40 * frame;
  return 100 + 20 * (block - 3) + 10 * mbX;
}

// Intra macroblocks of flat blocks: the DC terms, then (D pictures) the end of the
// macroblock, or (others) each block's end.
void FlatMacroblocks(BitWriter& w, int frame, bool dPicture) {
  for (int row = 0; row < kMbHeight; ++row) {
    SliceStart(w, row);
    int predictor[3] = {128, 128, 128};
    for (int x = 0; x < kMbWidth; ++x) {
      w.Bits("1");  // address increment 1
      w.Bits("1");  // intra
      if (!dPicture && frame < 0) {
        // Concealment vectors: one forward vector, then a marker bit.
        VectorDelta(w, x == 0 ? 2 : -1);
        VectorDelta(w, 1);
        w.Bits("1");
      }
      for (int block = 0; block < 6; ++block) {
        const int component = block < 4 ? 0 : block - 3;
        const int level = Level(frame < 0 ? 0 : frame, x, row, block);
        DcDifference(w, level - predictor[component], component != 0);
        predictor[component] = level;
        if (!dPicture) w.Bits("10");  // end of block
      }
      if (dPicture) w.Bits("1");  // end of macroblock
    }
  }
}

std::vector<uint8_t> DPictureStream() {
  BitWriter w;
  SequenceHeader(w, kWidth, kHeight);
  ClosedGroup(w);
  for (int frame = 0; frame < 2; ++frame) {
    PictureHeader(w, frame, 4);
    FlatMacroblocks(w, frame, true);
  }
  w.StartCode(0xB7);
  return w.bytes();
}

TEST(RarePictures, DPicturesDecodeToTheirDcLevels) {
  const std::string path = TempPath("d_pictures.m1v");
  WriteFile(path, DPictureStream());
  VideoDecoder decoder;
  ASSERT_EQ(decoder.Open(path, kMaxImagePixels), Status::kOk);
  int frames = 0;
  while (decoder.DecodeNextFrame() == Status::kOk) {
    ASSERT_NE(decoder.current(), nullptr);
    const int frame = static_cast<int>(decoder.lastNumber());
    EXPECT_EQ(frame, frames);
    // A DC term alone gives a flat block of its level: 8 * level through the rows,
    // (64 * level + 32) >> 6 through the columns.
    for (int c = 0; c < 3; ++c) {
      const PlaneView plane = decoder.current()->Plane(c);
      for (int y = 0; y < plane.height; ++y) {
        for (int x = 0; x < plane.width; ++x) {
          const int mbX = c == 0 ? x / 16 : x / 8;
          const int mbY = c == 0 ? y / 16 : y / 8;
          const int block = c == 0 ? (y % 16) / 8 * 2 + (x % 16) / 8 : 3 + c;
          ASSERT_EQ(plane.data[y * plane.stride + x], Level(frame, mbX, mbY, block))
              << "frame " << frame << " plane " << c << " at " << x << "," << y;
        }
      }
    }
    ++frames;
  }
  EXPECT_EQ(frames, 2);
  std::remove(path.c_str());
}

std::vector<uint8_t> IntraStream(bool concealmentVectors) {
  BitWriter w;
  Mpeg2Sequence(w, kWidth, kHeight, 1);
  Mpeg2FramePicture(w, 0, 1, concealmentVectors);
  FlatMacroblocks(w, concealmentVectors ? -1 : 0, false);
  w.StartCode(0xB7);
  return w.bytes();
}

TEST(RarePictures, ConcealmentVectorsAreReadAndLeaveThePictureAlone) {
  const std::string with = TempPath("concealment.m2v");
  const std::string without = TempPath("no_concealment.m2v");
  WriteFile(with, IntraStream(true));
  WriteFile(without, IntraStream(false));
  const auto reference = ReferenceLuma(with, kWidth, kHeight);
  ASSERT_EQ(reference.size(), 1u);
  const DecodedFrames ours = DecodeAll(with);
  const DecodedFrames plain = DecodeAll(without);
  ASSERT_EQ(ours.luma.size(), 1u);
  ASSERT_EQ(plain.luma.size(), 1u);
  EXPECT_EQ(ours.luma[0], reference[0]);
  EXPECT_EQ(ours.luma[0], plain.luma[0]);
  std::remove(with.c_str());
  std::remove(without.c_str());
}

}  // namespace
}  // namespace velmora::formats::mpeg::test
