// Field pictures and dual prime, which the peer encoder does not make: a small
// interlaced stream is written here bit by bit (an intra frame of two fields, then
// predicted fields that refer to the first field of their own frame and to the fields of
// the frame before, with half-sample vertical vectors, and dual prime in field and frame
// pictures), and our decoding is checked against the peer's.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/mpeg/bit_writer.h"
#include "tests/mpeg/mpeg_test_support.h"

namespace velmora::formats::mpeg::test {
namespace {

constexpr int kWidth = 64;
constexpr int kHeight = 64;
constexpr int kMbWidth = kWidth / 16;
constexpr int kFieldMbRows = kHeight / 32;

void CodingExtension(BitWriter& w, int structure, int fCode, bool topFirst = false) {
  w.StartCode(0xB5);
  w.Put(8, 4);
  w.Put(fCode, 4);
  w.Put(fCode, 4);
  w.Put(15, 4);
  w.Put(15, 4);
  w.Put(0, 2);          // DC precision 8 bits
  w.Put(structure, 2);  // 1 top, 2 bottom
  w.Put(topFirst, 1);
  w.Put(0, 5);  // field and frame prediction, no concealment, linear scale, table zero, zigzag
  w.Put(0, 1);  // repeat first field
  w.Put(0, 1);  // chroma 4:2:0 type
  w.Put(0, 1);  // progressive frame
  w.Put(0, 1);  // composite display
}

// An intra field: every macroblock a flat level plus one horizontal ripple.
void IntraField(BitWriter& w, int structure) {
  PictureHeader(w, 0, 1);
  const int offset = structure == 1 ? 0 : 25;
  CodingExtension(w, structure, 15);
  for (int row = 0; row < kFieldMbRows; ++row) {
    w.StartCode(static_cast<uint8_t>(row + 1));
    w.Put(8, 5);  // quantiser scale code
    w.Put(0, 1);  // no extra information
    int predictor = 128;
    for (int x = 0; x < kMbWidth; ++x) {
      w.Bits("1");  // address increment 1
      w.Bits("1");  // intra
      for (int block = 0; block < 6; ++block) {
        if (block < 4) {
          const int level = 40 + offset + 30 * x + 50 * row + 10 * block;
          DcDifference(w, level - predictor);
          predictor = level;
          w.Bits(block % 2 ? "111" : "110");  // run 0, level -1 or +1
        } else {
          w.Bits("00");  // chroma DC difference 0
        }
        w.Bits("10");  // end of block
      }
    }
  }
}

// A predicted field: every macroblock "motion compensated, not coded" from the field
// chosen by select, by a vector of (2, 1) half samples where that stays inside the
// picture (peers give up on vectors that leave it), else (0, 0).
void PredictedField(BitWriter& w, int temporalReference, int structure, int select) {
  PictureHeader(w, temporalReference, 2);
  CodingExtension(w, structure, 2);
  for (int row = 0; row < kFieldMbRows; ++row) {
    w.StartCode(static_cast<uint8_t>(row + 1));
    w.Put(8, 5);
    w.Put(0, 1);
    int px = 0;  // vectors are coded as differences within a slice
    int py = 0;
    for (int x = 0; x < kMbWidth; ++x) {
      w.Bits("1");    // address increment 1
      w.Bits("001");  // forward, no coefficients
      w.Bits("01");   // field prediction
      w.Put(select, 1);
      const bool inside = x + 1 < kMbWidth && row + 1 < kFieldMbRows;
      const int vx = inside ? 2 : 0;
      const int vy = inside ? 1 : 0;
      VectorDelta(w, vx - px);
      VectorDelta(w, vy - py);
      px = vx;
      py = vy;
    }
  }
}

// A predicted field by dual prime: each macroblock averages the field of its own parity
// (vector v) and the field of the other parity (v scaled, a differential of 0, and the
// half-line step between the fields). The vertical vectors keep both inside the picture.
void DualPrimeField(BitWriter& w, int temporalReference, int structure) {
  PictureHeader(w, temporalReference, 2);
  CodingExtension(w, structure, 2);
  for (int row = 0; row < kFieldMbRows; ++row) {
    w.StartCode(static_cast<uint8_t>(row + 1));
    w.Put(8, 5);
    w.Put(0, 1);
    const int vy = structure == 1 ? (row == 0 ? 2 : 0) : (row == 0 ? 0 : -2);
    for (int x = 0; x < kMbWidth; ++x) {
      w.Bits("1");    // address increment 1
      w.Bits("001");  // forward, no coefficients
      w.Bits("11");   // dual prime
      VectorDelta(w, 0);
      w.Bits("0");  // differential 0
      VectorDelta(w, x == 0 ? vy : 0);
      w.Bits("0");
    }
  }
}

// An interlaced frame picture by dual prime, top field first: each field of each
// macroblock averages its own parity's field of the reference (vector v in field lines)
// and the other parity's (v scaled by 1 or 3 with the half-line step).
void DualPrimeFrame(BitWriter& w, int temporalReference) {
  PictureHeader(w, temporalReference, 2);
  CodingExtension(w, 3, 2, true);
  const int rows = kHeight / 16;
  for (int row = 0; row < rows; ++row) {
    w.StartCode(static_cast<uint8_t>(row + 1));
    w.Put(8, 5);
    w.Put(0, 1);
    const int vy = row == 0 ? 2 : (row == rows - 1 ? -2 : 0);
    for (int x = 0; x < kMbWidth; ++x) {
      w.Bits("1");    // address increment 1
      w.Bits("001");  // forward, no coefficients
      w.Bits("11");   // dual prime
      VectorDelta(w, 0);
      w.Bits("0");
      VectorDelta(w, x == 0 ? vy : 0);
      w.Bits("0");
    }
  }
}

std::vector<uint8_t> FieldStream() {
  BitWriter w;
  Mpeg2Sequence(w, kWidth, kHeight, 1, false);
  // Frame 0: two intra fields (the peer decodes no predicted picture before a whole
  // intra frame).
  IntraField(w, 1);
  IntraField(w, 2);
  // Frame 1: both fields predicted, the top from frame 0's bottom field, the bottom
  // from frame 0's bottom field too (its own top field being the other choice).
  PredictedField(w, 1, 1, 1);
  PredictedField(w, 1, 2, 1);
  // Frame 2: the top from frame 1's top field, the bottom from its own top field.
  PredictedField(w, 2, 1, 0);
  PredictedField(w, 2, 2, 0);
  // Frame 3: dual prime; the bottom field's other parity is its own frame's top field.
  DualPrimeField(w, 3, 1);
  DualPrimeField(w, 3, 2);
  // Frame 4: a frame picture by dual prime.
  DualPrimeFrame(w, 4);
  w.StartCode(0xB7);
  return w.bytes();
}

TEST(InterlacedPrediction, FieldPicturesAndDualPrimeMatchThePeerDecoder) {
  const std::string path = TempPath("fields.m2v");
  WriteFile(path, FieldStream());
  const auto reference = ReferenceLuma(path, kWidth, kHeight);
  ASSERT_EQ(reference.size(), 5u);
  const DecodedFrames ours = DecodeAll(path);
  ASSERT_EQ(ours.luma.size(), 5u);
  for (size_t k = 0; k < 5; ++k) {
    EXPECT_EQ(ours.numbers[k], static_cast<int64_t>(k));
    EXPECT_GE(PsnrDb(ours.luma[k], reference[k]), 48.0) << "frame " << k;
  }
  // The fields are interleaved: the top field's flat levels sit on the even rows.
  EXPECT_NE(ours.luma[0][0], ours.luma[0][kWidth]);
  // Every predicted frame moved something.
  for (size_t k = 1; k < 5; ++k) EXPECT_NE(ours.luma[k], ours.luma[k - 1]) << "frame " << k;
  std::remove(path.c_str());
}

}  // namespace
}  // namespace velmora::formats::mpeg::test
