#include "plugins/gif/lzw_decoder.h"

#include <algorithm>

namespace velmora::formats::gif {

LzwDecoder::LzwDecoder(std::span<const uint8_t> data, int minimumCodeSize)
    : data_(data),
      minimumCodeSize_(minimumCodeSize),
      clearCode_(1 << minimumCodeSize),
      endCode_(clearCode_ + 1) {
  for (int code = 0; code < clearCode_; ++code) {
    prefix_[code] = -1;
    lastByte_[code] = static_cast<uint8_t>(code);
    firstByte_[code] = static_cast<uint8_t>(code);
    length_[code] = 1;
  }
  Reset();
}

uint64_t LzwDecoder::MostPixels(uint64_t dataBytes, int minimumCodeSize) {
  const uint64_t codes = dataBytes * 8 / static_cast<uint64_t>(minimumCodeSize + 1);
  const uint64_t growing = std::min<uint64_t>(codes, kMaxCodes);
  return growing * (growing + 1) / 2 + (codes - growing) * kMaxCodes;
}

void LzwDecoder::Reset() {
  codeLength_ = minimumCodeSize_ + 1;
  codeMask_ = (1 << codeLength_) - 1;
  nextFree_ = clearCode_ + 2;
  previous_ = -1;
}

bool LzwDecoder::NextSubBlock() {
  if (position_ >= data_.size()) return false;
  const size_t length = data_[position_++];
  // A terminator inside the picture, or a block cut short by the end of the file.
  if (length == 0 || length > data_.size() - position_) return false;
  blockRemaining_ = length;
  return true;
}

bool LzwDecoder::ReadCode(int* code) {
  while (bitCount_ < codeLength_) {
    if (blockRemaining_ == 0 && !NextSubBlock()) return false;
    bitBuffer_ |= static_cast<uint32_t>(data_[position_++]) << bitCount_;
    bitCount_ += 8;
    --blockRemaining_;
  }
  *code = static_cast<int>(bitBuffer_ & static_cast<uint32_t>(codeMask_));
  bitBuffer_ >>= codeLength_;
  bitCount_ -= codeLength_;
  return true;
}

void LzwDecoder::Emit(int code, uint8_t*& values, size_t& count) {
  const size_t length = length_[code];
  if (length <= count) {
    // Written backwards straight into place: the chain runs from the last byte.
    uint8_t* out = values + length;
    for (int at = code; at >= 0; at = prefix_[at]) *--out = lastByte_[at];
    values += length;
    count -= length;
    return;
  }
  for (int at = code; at >= 0; at = prefix_[at]) stack_[stackSize_++] = lastByte_[at];
}

bool LzwDecoder::Decode(uint8_t* values, size_t count) {
  while (count > 0) {
    if (stackSize_ > 0) {
      const size_t take = std::min(count, static_cast<size_t>(stackSize_));
      for (size_t i = 0; i < take; ++i) *values++ = stack_[--stackSize_];
      count -= take;
      continue;
    }

    int code = 0;
    for (;;) {
      if (!ReadCode(&code)) return false;
      if (code == endCode_ || code > nextFree_) return false;
      if (code != clearCode_) break;
      Reset();
    }

    if (previous_ >= 0 && nextFree_ < kMaxCodes) {
      const int added = nextFree_;
      prefix_[added] = static_cast<int16_t>(previous_);
      firstByte_[added] = firstByte_[previous_];
      // For the code being added right now (the string's first byte repeated at its
      // end), the first byte is the previous string's, set just above.
      lastByte_[added] = firstByte_[code];
      length_[added] = static_cast<uint16_t>(length_[previous_] + 1);
      ++nextFree_;
      if (nextFree_ > codeMask_ && nextFree_ < kMaxCodes && codeLength_ < kMaxCodeLength) {
        ++codeLength_;
        codeMask_ = (1 << codeLength_) - 1;
      }
    }
    // Only reachable without a previous code (right after a clear): nothing defines it.
    if (code == nextFree_) return false;

    previous_ = code;
    Emit(code, values, count);
  }
  return true;
}

}  // namespace velmora::formats::gif
