// Helpers shared by the GIF tests: fixture files, the peer's PPM decodings, pictures
// held in plain memory, and a builder for hand-made GIF files.
#pragma once

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "host/abi/dib_image.h"

namespace velmora::formats::gif::test {

inline std::string FixturePath(const std::string& name) {
  return std::string(VELMORA_SOURCE_DIR) + "/tests/gif/fixtures/" + name;
}

inline std::vector<uint8_t> LoadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// A binary PPM (P6, maxval 255) as its size and red, green, blue bytes, top row first.
struct RgbPicture {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint8_t> rgb;
};

inline RgbPicture LoadPpm(const std::string& path) {
  const std::vector<uint8_t> bytes = LoadFile(path);
  std::istringstream header(std::string(bytes.begin(), bytes.end()));
  std::string magic;
  int maxValue = 0;
  RgbPicture picture;
  header >> magic >> picture.width >> picture.height >> maxValue;
  const size_t start = static_cast<size_t>(header.tellg()) + 1;  // one whitespace byte
  picture.rgb.assign(bytes.begin() + static_cast<std::ptrdiff_t>(start), bytes.end());
  return picture;
}

// A 32-bit or 24-bit picture block in ordinary memory, for the reads into a target.
class PictureBlock {
 public:
  PictureBlock(int32_t width, int32_t height, int bits)
      : bytes_(sizeof(BitmapInfoHeader) +
                   static_cast<size_t>(bits == 32 ? int64_t{4} * width : Row24Bytes(width)) *
                       static_cast<size_t>(height),
               0xCD) {}
  DibImage* image32() { return reinterpret_cast<DibImage*>(bytes_.data()); }
  Image24* image24() { return reinterpret_cast<Image24*>(bytes_.data()); }

 private:
  std::vector<uint8_t> bytes_;
};

// The red, green, blue bytes of a 32-bit picture, top row first.
inline std::vector<uint8_t> TopDownRgb(const DibImage* image) {
  std::vector<uint8_t> rgb;
  const int32_t width = Width(image), height = Height(image);
  for (int32_t row = height - 1; row >= 0; --row) {
    for (int32_t x = 0; x < width; ++x) {
      const uint32_t pixel = Pixels(image)[static_cast<size_t>(row) * width + x];
      rgb.push_back(static_cast<uint8_t>(pixel >> 16));
      rgb.push_back(static_cast<uint8_t>(pixel >> 8));
      rgb.push_back(static_cast<uint8_t>(pixel));
    }
  }
  return rgb;
}

// LZW data that compresses nothing: a clear code, then every value as its own code,
// with a clear again before the code length would grow. Returned as sub-blocks with
// their terminator.
inline std::vector<uint8_t> LiteralLzw(const std::vector<uint8_t>& values, int codeSize) {
  const int clear = 1 << codeSize;
  const int length = codeSize + 1;
  std::vector<int> codes{clear};
  int sinceClear = 0;
  for (const uint8_t value : values) {
    // After a clear the decoder adds one entry per code from the second on; stay
    // below the point where it lengthens the codes.
    if (sinceClear == (1 << length) - clear - 2) {
      codes.push_back(clear);
      sinceClear = 0;
    }
    codes.push_back(value);
    ++sinceClear;
  }
  codes.push_back(clear + 1);
  std::vector<uint8_t> packed;
  uint32_t bits = 0;
  int count = 0;
  for (const int code : codes) {
    bits |= static_cast<uint32_t>(code) << count;
    count += length;
    while (count >= 8) {
      packed.push_back(static_cast<uint8_t>(bits));
      bits >>= 8;
      count -= 8;
    }
  }
  if (count > 0) packed.push_back(static_cast<uint8_t>(bits));
  std::vector<uint8_t> blocks;
  for (size_t at = 0; at < packed.size(); at += 255) {
    const size_t n = std::min<size_t>(255, packed.size() - at);
    blocks.push_back(static_cast<uint8_t>(n));
    blocks.insert(blocks.end(), packed.begin() + static_cast<std::ptrdiff_t>(at),
                  packed.begin() + static_cast<std::ptrdiff_t>(at + n));
  }
  blocks.push_back(0);
  return blocks;
}

// Assembles a GIF from its parts, in the order they are added.
class GifBuilder {
 public:
  GifBuilder& Header(const char* signature = "GIF89a") {
    for (int i = 0; i < 6; ++i) bytes_.push_back(static_cast<uint8_t>(signature[i]));
    return *this;
  }
  // Logical screen; `table` (red, green, blue triples, 2^n entries) when not empty.
  GifBuilder& Screen(const std::vector<uint8_t>& table = {}) {
    Put16(1);
    Put16(1);
    bytes_.push_back(table.empty() ? 0 : static_cast<uint8_t>(0x80 | TableBits(table)));
    bytes_.push_back(0);
    bytes_.push_back(0);
    Append(table);
    return *this;
  }
  GifBuilder& Extension(uint8_t label, const std::vector<uint8_t>& data) {
    bytes_.push_back(0x21);
    bytes_.push_back(label);
    bytes_.push_back(static_cast<uint8_t>(data.size()));
    Append(data);
    bytes_.push_back(0);
    return *this;
  }
  GifBuilder& Image(int32_t width, int32_t height, bool interlaced = false,
                    const std::vector<uint8_t>& localTable = {}) {
    bytes_.push_back(',');
    Put16(0);
    Put16(0);
    Put16(width);
    Put16(height);
    uint8_t flags = interlaced ? 0x40 : 0;
    if (!localTable.empty()) flags |= static_cast<uint8_t>(0x80 | TableBits(localTable));
    bytes_.push_back(flags);
    Append(localTable);
    return *this;
  }
  // The minimum code size and the values coded without compression.
  GifBuilder& Pixels(int codeSize, const std::vector<uint8_t>& values) {
    bytes_.push_back(static_cast<uint8_t>(codeSize));
    Append(LiteralLzw(values, codeSize));
    return *this;
  }
  GifBuilder& Raw(const std::vector<uint8_t>& bytes) {
    Append(bytes);
    return *this;
  }
  GifBuilder& Trailer() {
    bytes_.push_back(';');
    return *this;
  }
  std::vector<uint8_t> bytes() const { return bytes_; }

 private:
  static uint8_t TableBits(const std::vector<uint8_t>& table) {
    uint8_t n = 0;
    while ((size_t{6} << n) < table.size()) ++n;  // 3 * 2^(n+1) bytes
    return n;
  }
  void Append(const std::vector<uint8_t>& more) {
    for (const uint8_t byte : more) bytes_.push_back(byte);
  }
  void Put16(int32_t value) {
    bytes_.push_back(static_cast<uint8_t>(value));
    bytes_.push_back(static_cast<uint8_t>(value >> 8));
  }
  std::vector<uint8_t> bytes_;
};

// A colour table of `entries` red, green, blue triples, entry i being (i, 2i, 3i) unless
// given otherwise.
inline std::vector<uint8_t> Table(size_t entries, std::vector<uint8_t> first = {}) {
  std::vector<uint8_t> table(3 * entries);
  for (size_t i = 0; i < entries; ++i) {
    table[3 * i] = static_cast<uint8_t>(i);
    table[3 * i + 1] = static_cast<uint8_t>(2 * i);
    table[3 * i + 2] = static_cast<uint8_t>(3 * i);
  }
  std::copy(first.begin(), first.end(), table.begin());
  return table;
}

}  // namespace velmora::formats::gif::test
