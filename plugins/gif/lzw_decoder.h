// The variable-length LZW decoder of GIF image data. It reads codes least significant
// bit first from the data sub-blocks and hands out one palette index per pixel.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace velmora::formats::gif {

class LzwDecoder {
 public:
  // `data` starts at the first sub-block's length byte; `minimumCodeSize` is 2 to 8.
  LzwDecoder(std::span<const uint8_t> data, int minimumCodeSize);

  // Writes the next `count` values. False on a decoding error: an end code, a code
  // that is not yet defined, or data that ends (or whose sub-blocks end) too early.
  bool Decode(uint8_t* values, size_t count);

  // The most pixels `dataBytes` bytes of LZW data can hold: each code is at least
  // minimumCodeSize + 1 bits, and the k-th code after a clear stands for at most k
  // pixels (never more than the dictionary's 4096), so n codes give at most
  // n(n+1)/2 pixels while the dictionary fills. Lets a reader refuse a picture its
  // data can't fill before allocating it.
  static uint64_t MostPixels(uint64_t dataBytes, int minimumCodeSize);

 private:
  static constexpr int kMaxCodes = 4096;
  static constexpr int kMaxCodeLength = 12;

  void Reset();
  bool ReadCode(int* code);
  bool NextSubBlock();
  // Appends the code's string (when it fits) or stacks it for the following calls.
  void Emit(int code, uint8_t*& values, size_t& count);

  std::span<const uint8_t> data_;
  size_t position_ = 0;
  size_t blockRemaining_ = 0;
  uint32_t bitBuffer_ = 0;
  int bitCount_ = 0;

  int minimumCodeSize_;
  int clearCode_;
  int endCode_;
  int nextFree_ = 0;
  int codeLength_ = 0;
  int codeMask_ = 0;
  int previous_ = -1;  // none after a clear

  std::array<int16_t, kMaxCodes> prefix_{};
  std::array<uint8_t, kMaxCodes> lastByte_{};
  std::array<uint8_t, kMaxCodes> firstByte_{};
  std::array<uint16_t, kMaxCodes> length_{};  // bytes in each code's string
  // Bytes of the current string still to be handed out, the next one on top.
  std::array<uint8_t, kMaxCodes> stack_{};
  int stackSize_ = 0;
};

}  // namespace velmora::formats::gif
