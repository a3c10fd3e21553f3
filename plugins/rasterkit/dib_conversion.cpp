/*
 * Decodes uncompressed device-independent bitmaps of 4, 8, 16, 24 or 32 bits per pixel into 32-bit
 * or 24-bit pictures. DibRowReader finds the colour table and the pixel bits behind the header,
 * works out the padded source stride and turns one stored row into 32-bit pixels. DibToImage32
 * writes those rows straight into the picture; DibToImage24 goes through a row buffer and keeps
 * the low three bytes of each pixel. Rows keep their stored order, and a compressed bitmap only
 * gets a filled picture of the header's size.
 */
#include "plugins/rasterkit/dib_conversion.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "plugins/rasterkit/image_blocks.h"

namespace velmora::rasterkit {

namespace {

constexpr uint32_t kOpaqueBlack = 0xff000000u;

// Exchanges bytes 0 and 2 and keeps bytes 1 and 3, so 0x11223344 becomes 0x11443322.
uint32_t SwapRedBlue(uint32_t pixel) {
  return (pixel & 0xff00ff00u) | ((pixel >> 16) & 0xffu) | ((pixel & 0xffu) << 16);
}

// Reads the rows of one bitmap as 32-bit pixels, whatever its depth.
class DibRowReader {
 public:
  // Table entries are four bytes each, stored blue, green, red, spare. At most 256 are loaded, but
  // the pixel bits are taken to start after the full `entries` count.
  DibRowReader(const BitmapInfoHeader& header, const uint8_t* tableAndBits, int32_t rgbOrder)
      : width_(header.width), bitCount_(header.bitCount), swap_(rgbOrder == 1) {
    const uint8_t* bits = tableAndBits;
    if (bitCount_ == 4 || bitCount_ == 8) {
      // A clrUsed of 0 means a full table: 16 entries at 4 bits, 256 at 8.
      const size_t entries = header.clrUsed != 0 ? header.clrUsed : size_t{1} << bitCount_;
      const size_t used = std::min<size_t>(entries, 256);
      for (size_t i = 0; i < used; ++i) {
        const uint8_t* entry = tableAndBits + 4 * i;
        const uint32_t pixel = MakePixel(entry[2], entry[1], entry[0]);
        palette_[i] = swap_ ? SwapRedBlue(pixel) : pixel;
      }
      bits += 4 * entries;
    }
    bits_ = bits;
    // Rounds each row's bit count up to whole 32-bit words. For example, width 5 at 24 bits is 120
    // bits, which becomes 4 words or 16 bytes.
    stride_ = ((int64_t{width_} * bitCount_ + 31) / 32) * 4;
  }

  bool Supported() const {
    return bitCount_ == 4 || bitCount_ == 8 || bitCount_ == 16 || bitCount_ == 24 ||
           bitCount_ == 32;
  }

  void ReadRow(int64_t y, uint32_t* out) const {
    const uint8_t* row = bits_ + y * stride_;
    switch (bitCount_) {
      case 4:
        for (int32_t x = 0; x < width_; ++x) {
          const uint8_t byte = row[x / 2];
          // The high nibble holds the left pixel of each pair.
          out[x] = palette_[(x % 2 == 0) ? byte >> 4 : byte & 0x0f];
        }
        break;
      case 8:
        for (int32_t x = 0; x < width_; ++x) out[x] = palette_[row[x]];
        break;
      case 16:
        for (int32_t x = 0; x < width_; ++x) {
          // A little-endian 5-5-5 value. Bits 10–14, 5–9 and 0–4 give the three channels and the
          // top bit is ignored. Each channel is shifted left by 3, so 31 becomes 248.
          const uint32_t value = row[2 * x] | (uint32_t{row[2 * x + 1]} << 8);
          const uint32_t pixel =
              MakePixel(((value >> 10) & 31) << 3, ((value >> 5) & 31) << 3, (value & 31) << 3);
          out[x] = swap_ ? SwapRedBlue(pixel) : pixel;
        }
        break;
      case 24:
        for (int32_t x = 0; x < width_; ++x) {
          const uint8_t* p = row + 3 * x;
          const uint32_t pixel = MakePixel(p[2], p[1], p[0]);
          out[x] = swap_ ? SwapRedBlue(pixel) : pixel;
        }
        break;
      case 32:
        // All four bytes are kept as stored, including the fourth.
        std::memcpy(out, row, 4 * static_cast<size_t>(width_));
        if (swap_) {
          for (int32_t x = 0; x < width_; ++x) out[x] = SwapRedBlue(out[x]);
        }
        break;
      default:
        break;
    }
  }

 private:
  int32_t width_;
  int32_t bitCount_;
  bool swap_;
  uint32_t palette_[256] = {};  // places past the table's count stay transparent black
  const uint8_t* bits_ = nullptr;
  int64_t stride_ = 0;
};

}  // namespace

DibImage* DibToImage32(const BitmapInfoHeader* header, const void* tableAndBits, DibImage* target,
                       int32_t rgbOrder) {
  if (header == nullptr) return nullptr;
  DibImage* result = PrepareTarget32(target, header->width, header->height);
  if (result == nullptr) return nullptr;
  const int64_t count = PixelCount(result);
  uint32_t* pixels = Pixels(result);
  // Compressed bits are not decoded; the picture is filled with opaque black instead.
  if (header->compression != 0) {
    std::fill(pixels, pixels + count, kOpaqueBlack);
    return result;
  }
  // With no bits, the picture keeps the right header but its pixels are left as they were, which
  // is zero for a new block.
  if (tableAndBits == nullptr) return result;
  const DibRowReader reader(*header, static_cast<const uint8_t*>(tableAndBits), rgbOrder);
  // Any other depth likewise leaves the pixels untouched.
  if (!reader.Supported()) return result;
  for (int64_t y = 0; y < header->height; ++y) reader.ReadRow(y, pixels + y * header->width);
  return result;
}

Image24* DibToImage24(const BitmapInfoHeader* header, const void* tableAndBits, Image24* target,
                      int32_t rgbOrder) {
  if (header == nullptr) return nullptr;
  Image24* result = PrepareTarget24(target, header->width, header->height);
  if (result == nullptr) return nullptr;
  if (header->compression != 0) {
    // The 24-bit form has no alpha byte, so a compressed input gives all-zero bytes.
    std::memset(Bytes(result), 0, PixelBytes(result));
    return result;
  }
  if (tableAndBits == nullptr) return result;
  const DibRowReader reader(*header, static_cast<const uint8_t*>(tableAndBits), rgbOrder);
  if (!reader.Supported()) return result;
  std::vector<uint32_t> row(static_cast<size_t>(header->width));
  // Output rows are padded to the 24-bit stride. Bytes 0, 1 and 2 of each decoded pixel are
  // written in that order, and the padding keeps whatever it held.
  const int64_t stride = Row24Bytes(header->width);
  for (int64_t y = 0; y < header->height; ++y) {
    reader.ReadRow(y, row.data());
    uint8_t* out = Bytes(result) + y * stride;
    for (int32_t x = 0; x < header->width; ++x) {
      out[3 * x] = static_cast<uint8_t>(row[x]);
      out[3 * x + 1] = static_cast<uint8_t>(row[x] >> 8);
      out[3 * x + 2] = static_cast<uint8_t>(row[x] >> 16);
    }
  }
  return result;
}

DibImage* PackedDibToImage32(const void* packedDib, DibImage* target) {
  if (packedDib == nullptr) return nullptr;
  const auto* header = static_cast<const BitmapInfoHeader*>(packedDib);
  // The colour table is assumed to start right after a header of sizeof(BitmapInfoHeader), and
  // byte order is always left as stored.
  return DibToImage32(header, static_cast<const uint8_t*>(packedDib) + sizeof(BitmapInfoHeader),
                      target, 0);
}

}  // namespace velmora::rasterkit
