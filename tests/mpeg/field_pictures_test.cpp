// Field pictures, which the peer encoder does not make: a small interlaced stream is
// written here bit by bit (an intra frame of two fields, then predicted fields that
// refer to the first field of their own frame and to the fields of the frame before,
// with half-sample vertical vectors), and our decoding is checked against the peer's.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/mpeg/mpeg_test_support.h"

namespace velmora::mpeg::test {
namespace {

class BitWriter {
 public:
  void Put(uint32_t value, int count) {
    for (int i = count - 1; i >= 0; --i) {
      if (fill_ == 0) bytes_.push_back(0);
      if ((value >> i) & 1) bytes_.back() |= static_cast<uint8_t>(0x80 >> fill_);
      fill_ = (fill_ + 1) & 7;
    }
  }
  void Bits(const char* text) {
    for (const char* p = text; *p != '\0'; ++p) {
      if (*p == '0' || *p == '1') Put(*p == '1', 1);
    }
  }
  void StartCode(uint8_t code) {
    fill_ = 0;  // the rest of the last byte stays zero
    bytes_.insert(bytes_.end(), {0, 0, 1, code});
  }
  const std::vector<uint8_t>& bytes() const { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
  int fill_ = 0;
};

constexpr int kWidth = 64;
constexpr int kHeight = 64;
constexpr int kMbWidth = kWidth / 16;
constexpr int kFieldMbRows = kHeight / 32;

void PictureHeader(BitWriter& w, int temporalReference, int type) {
  w.StartCode(0x00);
  w.Put(temporalReference, 10);
  w.Put(type, 3);
  w.Put(0xFFFF, 16);
  if (type == 2) w.Put(0x7, 4);  // full_pel 0, forward code 7 (unused in MPEG-2)
  w.Put(0, 1);
}

void CodingExtension(BitWriter& w, int structure, int fCode) {
  w.StartCode(0xB5);
  w.Put(8, 4);
  w.Put(fCode, 4);
  w.Put(fCode, 4);
  w.Put(15, 4);
  w.Put(15, 4);
  w.Put(0, 2);          // DC precision 8 bits
  w.Put(structure, 2);  // 1 top, 2 bottom
  w.Put(0, 6);          // top first, frame prediction, concealment, q scale, intra vlc, scan
  w.Put(0, 1);          // repeat first field
  w.Put(0, 1);          // chroma 4:2:0 type
  w.Put(0, 1);          // progressive frame
  w.Put(0, 1);          // composite display
}

// A DC difference with its size code (luma table).
void LumaDc(BitWriter& w, int difference) {
  static const char* kSizes[] = {"100", "00", "01", "101", "110", "1110", "11110", "111110"};
  int size = 0;
  while ((1 << size) <= std::abs(difference)) ++size;
  w.Bits(kSizes[size]);
  if (size > 0) w.Put(difference > 0 ? difference : difference + (1 << size) - 1, size);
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
          LumaDc(w, level - predictor);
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

// A motion vector difference of -2 to 2 with f_code 2 (a residual bit after codes
// other than 0).
void VectorDelta(BitWriter& w, int delta) {
  static const char* kCodes[] = {"011 1", "011 0", "1", "010 0", "010 1"};
  w.Bits(kCodes[delta + 2]);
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

std::vector<uint8_t> FieldStream() {
  BitWriter w;
  w.StartCode(0xB3);
  w.Put(kWidth, 12);
  w.Put(kHeight, 12);
  w.Put(1, 4);      // square samples
  w.Put(3, 4);      // 25 frames a second
  w.Put(5000, 18);  // bit rate
  w.Put(1, 1);
  w.Put(112, 10);  // buffer size
  w.Put(0, 3);     // constrained, no matrices
  w.StartCode(0xB5);
  w.Put(1, 4);
  w.Put(0x48, 8);  // main profile, main level
  w.Put(0, 1);     // interlaced sequence
  w.Put(1, 2);     // 4:2:0
  w.Put(0, 4);
  w.Put(0, 12);
  w.Put(1, 1);
  w.Put(0, 8);
  w.Put(0, 1);
  w.Put(0, 7);
  w.StartCode(0xB8);
  w.Put(0, 25);  // time code 00:00:00:00 (with its marker bit clear: peers ignore it)
  w.Put(1, 1);   // closed
  w.Put(0, 1);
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
  w.StartCode(0xB7);
  return w.bytes();
}

TEST(FieldPictures, MatchThePeerDecoder) {
  const std::string path = TempPath("fields.m2v");
  WriteFile(path, FieldStream());
  const auto reference = ReferenceLuma(path, kWidth, kHeight);
  ASSERT_EQ(reference.size(), 3u);
  const DecodedFrames ours = DecodeAll(path);
  ASSERT_EQ(ours.luma.size(), 3u);
  for (size_t k = 0; k < 3; ++k) {
    EXPECT_EQ(ours.numbers[k], static_cast<int64_t>(k));
    EXPECT_GE(PsnrDb(ours.luma[k], reference[k]), 48.0) << "frame " << k;
  }
  // The fields are interleaved: the top field's flat levels sit on the even rows.
  EXPECT_NE(ours.luma[0][0], ours.luma[0][kWidth]);
  std::remove(path.c_str());
}

}  // namespace
}  // namespace velmora::mpeg::test
