// A read position over a block of file bytes that can never leave the block. Every
// read past the end yields zeros and marks the cursor failed; decoders check ok()
// at the points where a short read would matter instead of after every byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace velmora::formats::picture_codec {

class ByteCursor {
 public:
  explicit ByteCursor(std::span<const uint8_t> bytes) : bytes_(bytes) {}

  bool ok() const { return ok_; }
  size_t position() const { return position_; }
  size_t size() const { return bytes_.size(); }
  size_t remaining() const { return bytes_.size() - position_; }
  bool AtEnd() const { return position_ >= bytes_.size(); }

  // Moves to an absolute offset; an offset past the end fails the cursor.
  bool Seek(uint64_t offset) {
    if (offset > bytes_.size()) return Fail();
    position_ = static_cast<size_t>(offset);
    return true;
  }
  bool Skip(uint64_t count) {
    if (count > remaining()) {
      position_ = bytes_.size();
      return Fail();
    }
    position_ += static_cast<size_t>(count);
    return true;
  }

  uint8_t U8() {
    if (position_ >= bytes_.size()) return FailWith<uint8_t>();
    return bytes_[position_++];
  }
  uint16_t U16LE() { return static_cast<uint16_t>(Little(2)); }
  uint32_t U32LE() { return static_cast<uint32_t>(Little(4)); }
  int32_t S32LE() { return static_cast<int32_t>(U32LE()); }
  uint16_t U16BE() { return static_cast<uint16_t>(Big(2)); }
  uint32_t U32BE() { return static_cast<uint32_t>(Big(4)); }
  uint64_t U64BE() { return Big(8); }

  // The next `count` bytes, or an empty span (and a failed cursor) when fewer remain.
  std::span<const uint8_t> Take(uint64_t count) {
    if (count > remaining()) {
      position_ = bytes_.size();
      Fail();
      return {};
    }
    auto part = bytes_.subspan(position_, static_cast<size_t>(count));
    position_ += static_cast<size_t>(count);
    return part;
  }

 private:
  bool Fail() {
    ok_ = false;
    return false;
  }
  template <typename T>
  T FailWith() {
    ok_ = false;
    return T{0};
  }
  uint64_t Little(int count) {
    if (static_cast<size_t>(count) > remaining()) {
      position_ = bytes_.size();
      return FailWith<uint64_t>();
    }
    uint64_t value = 0;
    for (int i = count - 1; i >= 0; --i) value = (value << 8) | bytes_[position_ + i];
    position_ += count;
    return value;
  }
  uint64_t Big(int count) {
    if (static_cast<size_t>(count) > remaining()) {
      position_ = bytes_.size();
      return FailWith<uint64_t>();
    }
    uint64_t value = 0;
    for (int i = 0; i < count; ++i) value = (value << 8) | bytes_[position_ + i];
    position_ += count;
    return value;
  }

  std::span<const uint8_t> bytes_;
  size_t position_ = 0;
  bool ok_ = true;
};

}  // namespace velmora::formats::picture_codec
