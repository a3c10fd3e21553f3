// Appends little- and big-endian numbers to a byte buffer being built for a file.
#pragma once

#include <cstdint>
#include <vector>

namespace velmora::formats::picture_codec {

class ByteWriter {
 public:
  explicit ByteWriter(std::vector<uint8_t>& out) : out_(out) {}

  void U8(uint32_t value) { out_.push_back(static_cast<uint8_t>(value)); }
  void U16LE(uint32_t value) {
    U8(value);
    U8(value >> 8);
  }
  void U32LE(uint32_t value) {
    U16LE(value);
    U16LE(value >> 16);
  }
  void Zeros(size_t count) { out_.insert(out_.end(), count, 0); }
  size_t size() const { return out_.size(); }

 private:
  std::vector<uint8_t>& out_;
};

}  // namespace velmora::formats::picture_codec
