/*
 * Compresses palette indexes into GIF LZW codes, packed least significant bit first into 254-byte
 * sub-blocks. Encode sends a clear code and extends the current string while the hash table knows
 * the pair of string and next index; Output packs each code and widens the code length, PutByte
 * and FlushBlock cut the bytes into blocks.
 */
#include "plugins/gif/lzw_encoder.h"

namespace velmora::formats::gif {

LzwEncoder::LzwEncoder(int codeSize, std::vector<uint8_t>* out)
    : out_(out), codeSize_(codeSize), clearCode_(1 << codeSize), endCode_(clearCode_ + 1) {}

void LzwEncoder::ClearTable() { keys_.fill(-1); }

void LzwEncoder::Encode(std::span<const uint8_t> indexes) {
  codeLength_ = codeSize_ + 1;
  maxCode_ = (1 << codeLength_) - 1;
  nextFree_ = clearCode_ + 2;
  clearPending_ = false;
  ClearTable();
  Output(clearCode_);

  if (!indexes.empty()) {
    int current = indexes[0];
    for (size_t i = 1; i < indexes.size(); ++i) {
      const int c = indexes[i];
      // The next index sits above the 12-bit current code, so each pair has its own key; -1 marks
      // an empty slot, and collisions step backwards by 5003 minus the first slot, wrapping.
      const int32_t key = (c << kMaxCodeLength) + current;
      int slot = (c << 4) ^ current;
      bool found = false;
      if (keys_[slot] == key) {
        found = true;
      } else if (keys_[slot] >= 0) {
        const int step = slot == 0 ? 1 : kHashSize - slot;
        do {
          slot -= step;
          if (slot < 0) slot += kHashSize;
          if (keys_[slot] == key) {
            found = true;
            break;
          }
        } while (keys_[slot] >= 0);
      }
      if (found) {
        current = codes_[slot];
        continue;
      }
      Output(current);
      current = c;
      if (nextFree_ < kMaxCodes) {
        codes_[slot] = static_cast<uint16_t>(nextFree_++);
        keys_[slot] = key;
      } else {
        // The table is full: start again with a clear code.
        ClearTable();
        nextFree_ = clearCode_ + 2;
        // The clear code still goes out at the current width; Output then drops back to codeSize +
        // 1 bits.
        clearPending_ = true;
        Output(clearCode_);
      }
    }
    Output(current);
  }
  Output(endCode_);
  if (bitCount_ > 0) {
    PutByte(static_cast<uint8_t>(bits_));
    bits_ = 0;
    bitCount_ = 0;
  }
  FlushBlock();
}

void LzwEncoder::Output(int code) {
  bits_ |= static_cast<uint32_t>(code) << bitCount_;
  bitCount_ += codeLength_;
  while (bitCount_ >= 8) {
    PutByte(static_cast<uint8_t>(bits_));
    bits_ >>= 8;
    bitCount_ -= 8;
  }
  if (clearPending_) {
    codeLength_ = codeSize_ + 1;
    maxCode_ = (1 << codeLength_) - 1;
    clearPending_ = false;
  } else if (nextFree_ > maxCode_) {
    ++codeLength_;
    // With codeSize 2, widths start at 3 bits with maxCode 7 and grow to 4 once nextFree passes 7;
    // at 12 bits maxCode becomes 4096, which nextFree never exceeds.
    maxCode_ = codeLength_ == kMaxCodeLength ? kMaxCodes : (1 << codeLength_) - 1;
  }
}

void LzwEncoder::PutByte(uint8_t byte) {
  block_[blockSize_++] = byte;
  if (blockSize_ == kBlockBytes) FlushBlock();
}

void LzwEncoder::FlushBlock() {
  if (blockSize_ == 0) return;
  out_->push_back(static_cast<uint8_t>(blockSize_));
  out_->insert(out_->end(), block_.begin(), block_.begin() + blockSize_);
  blockSize_ = 0;
}

}  // namespace velmora::formats::gif
