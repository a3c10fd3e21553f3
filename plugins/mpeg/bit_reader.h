// Reads bits most-significant first from a byte buffer. Reads past the end yield zero
// bits and set the overrun flag, so a damaged stream can never make the decoder
// touch memory it does not own; loops test overrun() to stop.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace velmora::formats::mpeg {

class BitReader {
 public:
  BitReader() = default;
  BitReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  // Up to 32 bits without consuming them.
  uint32_t Peek(int count) const {
    if (count == 0) return 0;
    return static_cast<uint32_t>((Load64() << (position_ & 7)) >> (64 - count));
  }
  void Skip(int count) { position_ += static_cast<size_t>(count); }
  uint32_t Get(int count) {
    const uint32_t value = Peek(count);
    Skip(count);
    return value;
  }
  bool GetBit() { return Get(1) != 0; }

  void AlignToByte() { position_ = (position_ + 7) & ~size_t{7}; }
  size_t BitPosition() const { return position_; }
  size_t BitsLeft() const { return overrun() ? 0 : size_ * 8 - position_; }
  bool overrun() const { return position_ > size_ * 8; }

 private:
  uint64_t Load64() const {
    const size_t byte = position_ >> 3;
    uint64_t value = 0;
    if (byte + 8 <= size_) {
      std::memcpy(&value, data_ + byte, 8);
      return __builtin_bswap64(value);
    }
    for (size_t i = 0; i < 8; ++i) {
      value <<= 8;
      if (byte + i < size_) value |= data_[byte + i];
    }
    return value;
  }

  const uint8_t* data_ = nullptr;
  size_t size_ = 0;
  size_t position_ = 0;
};

}  // namespace velmora::formats::mpeg
