// Writes MPEG video streams bit by bit, for the streams the tests make themselves
// (coding tools the peer encoder does not use).
#pragma once

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace velmora::formats::mpeg::test {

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

// A DC difference with its size code from the luma or the chroma table.
inline void DcDifference(BitWriter& w, int difference, bool chroma = false) {
  static const char* kLumaSizes[] = {"100", "00", "01", "101", "110", "1110", "11110", "111110"};
  static const char* kChromaSizes[] = {"00",   "01",    "10",     "110",
                                       "1110", "11110", "111110", "1111110"};
  int size = 0;
  while ((1 << size) <= std::abs(difference)) ++size;
  w.Bits(chroma ? kChromaSizes[size] : kLumaSizes[size]);
  if (size > 0) w.Put(difference > 0 ? difference : difference + (1 << size) - 1, size);
}

// A motion vector difference of -2 to 2 with f_code 2 (a residual bit after codes
// other than 0).
inline void VectorDelta(BitWriter& w, int delta) {
  static const char* kCodes[] = {"011 1", "011 0", "1", "010 0", "010 1"};
  w.Bits(kCodes[delta + 2]);
}

// A sequence header at 25 frames a second with square samples and no matrices.
inline void SequenceHeader(BitWriter& w, int width, int height) {
  w.StartCode(0xB3);
  w.Put(width, 12);
  w.Put(height, 12);
  w.Put(1, 4);      // square samples
  w.Put(3, 4);      // 25 frames a second
  w.Put(5000, 18);  // bit rate
  w.Put(1, 1);
  w.Put(112, 10);  // buffer size
  w.Put(0, 3);     // constrained, no matrices
}

// A closed group of pictures at time code 00:00:00:00 (with its marker bit clear:
// peers ignore it).
inline void ClosedGroup(BitWriter& w) {
  w.StartCode(0xB8);
  w.Put(0, 25);
  w.Put(1, 1);
  w.Put(0, 1);
}

// An MPEG-2 sequence header with its extension (chromaFormat 1, 2 or 3), then a
// closed group.
inline void Mpeg2Sequence(BitWriter& w, int width, int height, int chromaFormat,
                          bool progressive = true) {
  SequenceHeader(w, width, height);
  w.StartCode(0xB5);
  w.Put(1, 4);
  w.Put(0x18, 8);  // high profile, main level
  w.Put(progressive, 1);
  w.Put(chromaFormat, 2);
  w.Put(0, 4);
  w.Put(0, 12);
  w.Put(1, 1);
  w.Put(0, 8);
  w.Put(0, 1);
  w.Put(0, 7);
  ClosedGroup(w);
}

// A picture header (type 1 intra, 2 predicted, 4 DC only).
inline void PictureHeader(BitWriter& w, int temporalReference, int type) {
  w.StartCode(0x00);
  w.Put(temporalReference, 10);
  w.Put(type, 3);
  w.Put(0xFFFF, 16);
  if (type == 2) w.Put(0x7, 4);  // full_pel 0, forward code 7 (unused in MPEG-2)
  w.Put(0, 1);
}

// A progressive MPEG-2 frame picture (type 1 intra, 2 predicted; f_code 2 for
// predicted ones) with frame prediction and transform only, table zero, zigzag.
inline void Mpeg2FramePicture(BitWriter& w, int temporalReference, int type,
                              bool concealmentVectors = false) {
  PictureHeader(w, temporalReference, type);
  w.StartCode(0xB5);
  w.Put(8, 4);
  const int fCode = type == 2 || concealmentVectors ? 2 : 15;
  w.Put(fCode, 4);
  w.Put(fCode, 4);
  w.Put(15, 4);
  w.Put(15, 4);
  w.Put(0, 2);  // DC precision 8 bits
  w.Put(3, 2);  // frame picture
  w.Put(0, 1);
  w.Put(1, 1);  // frame prediction and frame transform only
  w.Put(concealmentVectors, 1);
  w.Put(0, 3);  // linear scale, table zero, zigzag
  w.Put(0, 1);
  w.Put(0, 1);
  w.Put(1, 1);  // progressive frame
  w.Put(0, 1);
}

// A slice starting at macroblock row `row`, quantiser scale code 8.
inline void SliceStart(BitWriter& w, int row) {
  w.StartCode(static_cast<uint8_t>(row + 1));
  w.Put(8, 5);
  w.Put(0, 1);
}

}  // namespace velmora::formats::mpeg::test
