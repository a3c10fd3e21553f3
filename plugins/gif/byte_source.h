// Where the GIF scanner takes its bytes from: a file read as a stream (enough to learn
// the size of the first image without loading the file) or a file already in memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>

namespace velmora::formats::gif {

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Copies up to `count` bytes and returns how many there were.
  virtual size_t Read(uint8_t* buffer, size_t count) = 0;

  bool ReadExactly(uint8_t* buffer, size_t count) { return Read(buffer, count) == count; }
  // False at the end of the data.
  bool ReadByte(uint8_t* value) { return Read(value, 1) == 1; }
};

class MemorySource final : public ByteSource {
 public:
  explicit MemorySource(std::span<const uint8_t> data) : data_(data) {}
  size_t Read(uint8_t* buffer, size_t count) override;
  size_t position() const { return position_; }

 private:
  std::span<const uint8_t> data_;
  size_t position_ = 0;
};

class StreamSource final : public ByteSource {
 public:
  explicit StreamSource(std::FILE* file) : file_(file) {}
  size_t Read(uint8_t* buffer, size_t count) override;

 private:
  std::FILE* file_;
};

}  // namespace velmora::formats::gif
