// 4:4:4 streams, which the peer encoder does not make: an intra frame and a predicted
// frame are written here bit by bit, with chroma at full resolution in all four
// quarters of each macroblock, and every plane of our decoding is checked against
// the peer's.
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

constexpr int kWidth = 64;
constexpr int kHeight = 32;
constexpr int kMbWidth = kWidth / 16;
constexpr int kMbHeight = kHeight / 16;

// Every macroblock intra: twelve blocks, the four luma blocks, then Cb and Cr in turn
// for the top-left, bottom-left, top-right and bottom-right quarters. Each block is a
// level of its own, and some carry a ripple, so a block put in the wrong quarter or
// plane shows.
void IntraFrame(BitWriter& w) {
  Mpeg2FramePicture(w, 0, 1);
  for (int row = 0; row < kMbHeight; ++row) {
    SliceStart(w, row);
    int predictor[3] = {128, 128, 128};
    for (int x = 0; x < kMbWidth; ++x) {
      w.Bits("1");  // address increment 1
      w.Bits("1");  // intra
      for (int block = 0; block < 12; ++block) {
        const int component = block < 4 ? 0 : 1 + (block & 1);
        const int quarter = block < 4 ? block : (block - 4) >> 1;
        const int level = component == 0 ? 40 + 30 * x + 50 * row + 10 * quarter
                                         : 60 + 40 * component + 25 * quarter - 15 * x + 20 * row;
        DcDifference(w, level - predictor[component], component != 0);
        predictor[component] = level;
        if ((block + x) % 3 == 0) w.Bits(block % 2 ? "111" : "110");  // run 0, level -1 or +1
        w.Bits("10");  // end of block
      }
    }
  }
}

// Every macroblock "motion compensated, not coded" by a vector of (1, 1) half samples
// where that stays inside the picture, else (0, 0): chroma moves by the same vector.
void PredictedFrame(BitWriter& w) {
  Mpeg2FramePicture(w, 1, 2);
  for (int row = 0; row < kMbHeight; ++row) {
    SliceStart(w, row);
    int px = 0;
    int py = 0;
    for (int x = 0; x < kMbWidth; ++x) {
      w.Bits("1");    // address increment 1
      w.Bits("001");  // forward, no coefficients
      const bool inside = x + 1 < kMbWidth && row + 1 < kMbHeight;
      const int vx = inside ? 1 : 0;
      const int vy = inside ? 1 : 0;
      VectorDelta(w, vx - px);
      VectorDelta(w, vy - py);
      px = vx;
      py = vy;
    }
  }
}

std::vector<uint8_t> FullChromaStream() {
  BitWriter w;
  Mpeg2Sequence(w, kWidth, kHeight, 3);
  IntraFrame(w);
  PredictedFrame(w);
  w.StartCode(0xB7);
  return w.bytes();
}

TEST(FullChroma, EveryPlaneMatchesThePeerDecoder) {
  const std::string path = TempPath("full_chroma.m2v");
  WriteFile(path, FullChromaStream());
  const size_t plane = static_cast<size_t>(kWidth) * kHeight;
  const auto reference = ReferenceFrames(path, "-pix_fmt yuv444p", 3 * plane);
  ASSERT_EQ(reference.size(), 2u);

  VideoDecoder decoder;
  ASSERT_EQ(decoder.Open(path, kMaxImagePixels), Status::kOk);
  ASSERT_EQ(decoder.sequence().chromaFormat, ChromaFormat::k444);
  std::vector<std::vector<uint8_t>> ours;
  while (decoder.DecodeNextFrame() == Status::kOk) {
    std::vector<uint8_t> planes;
    for (int c = 0; c < 3; ++c) {
      const PlaneView view = decoder.current()->Plane(c);
      ASSERT_EQ(view.width, kWidth);
      for (int j = 0; j < kHeight; ++j) {
        planes.insert(planes.end(), view.data + j * view.stride, view.data + j * view.stride + kWidth);
      }
    }
    ours.push_back(std::move(planes));
  }
  ASSERT_EQ(ours.size(), 2u);
  for (size_t k = 0; k < 2; ++k) {
    for (size_t c = 0; c < 3; ++c) {
      const std::vector<uint8_t> a(ours[k].begin() + c * plane, ours[k].begin() + (c + 1) * plane);
      const std::vector<uint8_t> b(reference[k].begin() + c * plane,
                                   reference[k].begin() + (c + 1) * plane);
      EXPECT_GE(PsnrDb(a, b), 48.0) << "frame " << k << " plane " << c;
    }
  }
  // The chroma differs between quarters, and the predicted frame moved it.
  EXPECT_NE(ours[0][plane], ours[0][plane + 8]);
  EXPECT_NE(ours[1], ours[0]);
  std::remove(path.c_str());
}

}  // namespace
}  // namespace velmora::formats::mpeg::test
