#include "plugins/formats/bmp/bmp_decoder.h"

#include <algorithm>
#include <array>
#include <bit>
#include <string>

#include "plugins/formats/bmp/bmp_format.h"
#include "plugins/formats/picture_codec/byte_cursor.h"

namespace velmora::formats::bmp {
namespace {

using formats::picture_codec::ByteCursor;
using formats::picture_codec::Picture;

// Everything the headers say about where and how the pixels are stored.
struct Layout {
  int64_t width = 0;
  int64_t height = 0;
  bool topDown = false;
  uint32_t bits = 0;
  uint32_t compression = kCompressionRgb;
  std::array<uint32_t, 4> masks{};  // red, green, blue, alpha
  bool hasAlpha = false;
  uint64_t paletteOffset = 0;
  uint32_t paletteEntryBytes = 4;
  uint32_t paletteCount = 0;  // entries the headers ask for, at most 1 << bits
  uint64_t pixelOffset = 0;
};

// A little-endian field of the info header, zero where a short header ends first.
uint32_t HeaderField(std::span<const uint8_t> header, size_t offset, size_t bytes) {
  if (offset + bytes > header.size()) return 0;
  uint32_t value = 0;
  for (size_t i = bytes; i-- > 0;) value = (value << 8) | header[offset + i];
  return value;
}

bool IsValidDepth(uint32_t bits) {
  return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

std::optional<Layout> ParseLayout(std::span<const uint8_t> bytes) {
  ByteCursor cursor(bytes);
  if (cursor.U8() != 'B' || cursor.U8() != 'M') return std::nullopt;
  cursor.Skip(8);  // file size (often wrong) and reserved words
  Layout layout;
  layout.pixelOffset = cursor.U32LE();
  const uint32_t headerSize = cursor.U32LE();
  if (!cursor.ok() || headerSize < kCoreHeaderSize || headerSize > kMaxHeaderSize) {
    return std::nullopt;
  }
  // The size field counts itself; the rest of the header follows.
  const auto rest = cursor.Take(headerSize - 4);
  if (!cursor.ok()) return std::nullopt;
  auto field = [&](size_t offset, size_t size) { return HeaderField(rest, offset - 4, size); };

  if (headerSize == kCoreHeaderSize) {
    layout.width = field(4, 2);
    layout.height = field(6, 2);
    layout.bits = field(10, 2);
    layout.paletteEntryBytes = 3;
    if (layout.bits > 8 && layout.bits != 24) return std::nullopt;
  } else {
    layout.width = static_cast<int32_t>(field(4, 4));
    const int64_t height = static_cast<int32_t>(field(8, 4));
    layout.topDown = height < 0;
    layout.height = height < 0 ? -height : height;
    layout.bits = field(14, 2);
    layout.compression = field(16, 4);
  }
  if (!IsValidDepth(layout.bits)) return std::nullopt;

  // OS/2 2.x headers (16 to 64 bytes, other than the Windows sizes) number their
  // Huffman and RLE24 compressions 3 and 4; neither is supported.
  const bool windowsHeader = headerSize == kCoreHeaderSize || headerSize >= kInfoHeaderSize;
  const bool os2Header = !windowsHeader || headerSize == kOs2V2HeaderSize;
  layout.paletteOffset = kFileHeaderSize + headerSize;
  switch (layout.compression) {
    case kCompressionRgb:
      if (layout.bits == 16) layout.masks = {0x7c00, 0x03e0, 0x001f, 0};
      if (layout.bits == 32) layout.masks = {0xff0000, 0x00ff00, 0x0000ff, 0};
      break;
    case kCompressionRle8:
      if (layout.bits != 8) return std::nullopt;
      break;
    case kCompressionRle4:
      if (layout.bits != 4) return std::nullopt;
      break;
    case kCompressionBitFields:
    case kCompressionAlphaBitFields: {
      if (os2Header || (layout.bits != 16 && layout.bits != 32)) return std::nullopt;
      const bool withAlpha = layout.compression == kCompressionAlphaBitFields;
      if (headerSize >= kV2HeaderSize) {
        // V2 and later carry the masks inside the header.
        layout.masks = {field(40, 4), field(44, 4), field(48, 4), field(52, 4)};
      } else {
        // The info header is followed by three (or four) masks.
        const int count = withAlpha ? 4 : 3;
        for (int i = 0; i < count; ++i) layout.masks[i] = cursor.U32LE();
        if (!cursor.ok()) return std::nullopt;
        layout.paletteOffset += 4 * count;
      }
      layout.hasAlpha = layout.masks[3] != 0;
      break;
    }
    default:
      return std::nullopt;
  }

  if (layout.bits <= 8) {
    const uint32_t full = 1u << layout.bits;
    const uint32_t used = headerSize >= kInfoHeaderSize ? field(32, 4) : 0;
    layout.paletteCount = used == 0 ? full : std::min(used, full);
  }
  if (!formats::picture_codec::IsDecodableSize(layout.width, layout.height)) return std::nullopt;
  return layout;
}

// Turns a masked pixel value into one 8-bit channel by repeating the field's bits
// (so its full level becomes 255), as the common readers of the format do; fields
// wider than 8 bits are scaled down, fractions truncated.
class ChannelMask {
 public:
  explicit ChannelMask(uint32_t mask)
      : mask_(mask),
        shift_(mask == 0 ? 0 : std::countr_zero(mask)),
        bits_(std::bit_width(mask >> shift_)) {}
  bool present() const { return mask_ != 0; }
  uint32_t Extract(uint32_t value) const {
    const uint32_t level = (value & mask_) >> shift_;
    if (bits_ >= 8) return static_cast<uint32_t>(uint64_t{level} * 255 / (mask_ >> shift_));
    uint32_t out = level << (8 - bits_);
    for (int filled = bits_; filled < 8; filled += bits_) out |= out >> bits_;
    return out & 0xff;
  }

 private:
  uint32_t mask_;
  int shift_;
  int bits_;
};

class BitFieldPixels {
 public:
  explicit BitFieldPixels(const std::array<uint32_t, 4>& masks)
      : red_(masks[0]), green_(masks[1]), blue_(masks[2]), alpha_(masks[3]) {}
  uint32_t operator()(uint32_t value) const {
    const uint32_t r = red_.present() ? red_.Extract(value) : 0;
    const uint32_t g = green_.present() ? green_.Extract(value) : 0;
    const uint32_t b = blue_.present() ? blue_.Extract(value) : 0;
    const uint32_t a = alpha_.present() ? alpha_.Extract(value) : 255;
    return MakePixel(r, g, b, a);
  }

 private:
  ChannelMask red_, green_, blue_, alpha_;
};

// The colour table as pixels. Broken files have fewer entries than they declare (the
// pixel data begins inside the table) or indexes past it; the entries that fit are used,
// those stored between a short declared table and the pixels too, and an index past all
// of them is counted as missing.
class Palette {
 public:
  Palette(std::span<const uint8_t> file, const Layout& layout) {
    colours_.fill(MakePixel(0, 0, 0));
    declared_ = layout.paletteCount;
    uint64_t room = 0;
    if (layout.paletteOffset < file.size()) {
      uint64_t end = file.size();
      if (layout.pixelOffset >= layout.paletteOffset) end = std::min(end, layout.pixelOffset);
      room = (end - layout.paletteOffset) / layout.paletteEntryBytes;
    }
    const uint32_t most = layout.bits <= 8 ? 1u << layout.bits : 0;
    count_ = static_cast<uint32_t>(std::min<uint64_t>(room, most));
    const uint8_t* entry = file.data() + layout.paletteOffset;
    for (uint32_t i = 0; i < count_; ++i, entry += layout.paletteEntryBytes) {
      colours_[i] = MakePixel(entry[2], entry[1], entry[0]);
    }
  }
  uint32_t operator[](uint32_t index) const {
    if (index >= count_) {
      ++missing_;
      return MakePixel(0, 0, 0);
    }
    if (index >= declared_) ++beyond_;
    return colours_[index];
  }
  uint32_t first() const { return colours_[0]; }

  // False with the reason when pixels had no colour; otherwise true, with a note when
  // the table was short of its declared size.
  bool Judge(std::string& note) const {
    const std::string entries = std::to_string(count_) + (count_ == 1 ? " entry" : " entries");
    if (count_ == 0) {
      note = "the colour table is missing: the pixel data begins where it should be";
      return false;
    }
    if (missing_ > 0) {
      note = std::to_string(missing_) + " pixel indexes run past the colour table (" + entries +
             (count_ < declared_ ? " of the " + std::to_string(declared_) +
                                       " declared fit before "
                                       "the pixel data)"
                                 : ")");
      return false;
    }
    if (count_ < declared_) {
      note = "the pixel data begins inside the colour table: " + entries + " of the " +
             std::to_string(declared_) + " declared are used";
    } else if (beyond_ > 0) {
      note = "pixel indexes run past the " + std::to_string(declared_) +
             " declared colours: the entries stored after them are used";
    }
    return true;
  }

 private:
  std::array<uint32_t, 256> colours_{};
  uint32_t count_ = 0;     // entries present in the file
  uint32_t declared_ = 0;  // entries the headers ask for
  mutable uint64_t missing_ = 0;
  mutable uint64_t beyond_ = 0;
};

uint32_t* PictureRow(Picture& picture, const Layout& layout, int64_t fileRow) {
  const int64_t fromTop = layout.topDown ? fileRow : layout.height - 1 - fileRow;
  return picture.RowFromTop(static_cast<int32_t>(fromTop));
}

bool DecodeUncompressed(std::span<const uint8_t> file, const Layout& layout, Picture& picture) {
  const int64_t rowBits = layout.width * layout.bits;
  const int64_t stride = (rowBits + 31) / 32 * 4;
  // The last row may lack its padding.
  const int64_t needed = stride * (layout.height - 1) + (rowBits + 7) / 8;
  if (layout.pixelOffset > file.size() ||
      static_cast<uint64_t>(needed) > file.size() - layout.pixelOffset) {
    return false;
  }
  if (!picture.Allocate(layout.width, layout.height)) return false;
  const Palette palette(file, layout);
  const BitFieldPixels fields(layout.masks);
  for (int64_t row = 0; row < layout.height; ++row) {
    const uint8_t* in = file.data() + layout.pixelOffset + row * stride;
    uint32_t* out = PictureRow(picture, layout, row);
    for (int64_t x = 0; x < layout.width; ++x) {
      switch (layout.bits) {
        case 1:
          out[x] = palette[(in[x >> 3] >> (7 - (x & 7))) & 1];
          break;
        case 4:
          out[x] = palette[(in[x >> 1] >> ((x & 1) ? 0 : 4)) & 0x0f];
          break;
        case 8:
          out[x] = palette[in[x]];
          break;
        case 16:
          out[x] = fields(in[2 * x] | (in[2 * x + 1] << 8));
          break;
        case 24:
          out[x] = MakePixel(in[3 * x + 2], in[3 * x + 1], in[3 * x]);
          break;
        default: {
          const uint8_t* p = in + 4 * x;
          out[x] = fields(p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t{p[3]} << 24));
          break;
        }
      }
    }
  }
  picture.hasAlpha = layout.hasAlpha;
  return layout.bits > 8 || palette.Judge(picture.note);
}

// The most pixels one byte of run-length data stands for: an encoded run is two bytes
// for at most 255 pixels.
constexpr int64_t kMaxRunPixelsPerByte = 128;

bool DecodeRunLengthPixels(std::span<const uint8_t> file, const Layout& layout,
                           const Palette& palette, Picture& picture) {
  if (layout.pixelOffset >= file.size()) return false;
  // A picture far larger than its data could draw is a header lying about its size (an
  // end-of-bitmap marker would "fill" any size from two bytes); refuse it before
  // allocating. One row of slack covers a last row closed early.
  const int64_t dataBytes = static_cast<int64_t>(file.size() - layout.pixelOffset);
  if (layout.width * layout.height > dataBytes * kMaxRunPixelsPerByte + layout.width) {
    return false;
  }
  if (!picture.Allocate(layout.width, layout.height)) return false;
  std::fill(picture.pixels.begin(), picture.pixels.end(), palette.first());
  const bool fourBits = layout.compression == kCompressionRle4;

  ByteCursor cursor(file.subspan(layout.pixelOffset));
  int64_t x = 0;
  int64_t row = 0;  // in file order
  auto put = [&](uint32_t index) {
    if (x < layout.width) PictureRow(picture, layout, row)[x] = palette[index];
    ++x;
  };
  while (row < layout.height) {
    const uint8_t count = cursor.U8();
    const uint8_t value = cursor.U8();
    if (!cursor.ok()) {
      // A stream may stop without its end marker once the last row is complete.
      return row == layout.height - 1 && x >= layout.width;
    }
    if (count > 0) {
      for (int i = 0; i < count; ++i) {
        put(fourBits ? ((i & 1) ? value & 0x0f : value >> 4) : value);
      }
      continue;
    }
    switch (value) {
      case kRleEndOfLine:
        x = 0;
        ++row;
        break;
      case kRleEndOfBitmap:
        return true;
      case kRleDelta: {
        const uint8_t dx = cursor.U8();
        const uint8_t dy = cursor.U8();
        if (!cursor.ok()) return false;
        x += dx;
        row += dy;
        break;
      }
      default: {
        // Absolute run: `value` pixels, the bytes padded to a 16-bit boundary.
        const uint32_t bytes = fourBits ? (value + 1u) / 2 : value;
        const auto run = cursor.Take(bytes);
        if (!cursor.ok()) return false;
        for (uint32_t i = 0; i < value; ++i) {
          put(fourBits ? ((i & 1) ? run[i / 2] & 0x0f : run[i / 2] >> 4) : run[i]);
        }
        if ((bytes & 1) && !cursor.AtEnd()) cursor.Skip(1);
        break;
      }
    }
  }
  return true;
}

bool DecodeRunLength(std::span<const uint8_t> file, const Layout& layout, Picture& picture) {
  const Palette palette(file, layout);
  if (!DecodeRunLengthPixels(file, layout, palette, picture)) return false;
  // Pixels skipped by deltas take entry 0, whether or not the file has one.
  return palette.Judge(picture.note);
}

}  // namespace

std::optional<formats::picture_codec::PictureFacts> ProbeBmp(std::span<const uint8_t> header) {
  const auto layout = ParseLayout(header);
  if (!layout) return std::nullopt;
  formats::picture_codec::PictureFacts facts;
  facts.width = static_cast<int32_t>(layout->width);
  facts.height = static_cast<int32_t>(layout->height);
  facts.bitsPerPixel = layout->hasAlpha ? 32 : (layout->bits == 32 ? 24 : layout->bits);
  return facts;
}

bool DecodeBmp(std::span<const uint8_t> file, formats::picture_codec::Picture& picture) {
  const auto layout = ParseLayout(file);
  if (!layout) return false;
  if (layout->compression == kCompressionRle8 || layout->compression == kCompressionRle4) {
    return DecodeRunLength(file, *layout, picture);
  }
  return DecodeUncompressed(file, *layout, picture);
}

}  // namespace velmora::formats::bmp
