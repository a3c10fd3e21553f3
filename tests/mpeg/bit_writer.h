// Writes MPEG video streams bit by bit, for the streams the tests make themselves
// (coding tools the peer encoder does not use).
#pragma once

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace velmora::mpeg::test {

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

}  // namespace velmora::mpeg::test
