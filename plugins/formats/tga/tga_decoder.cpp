#include "plugins/formats/tga/tga_decoder.h"

#include <algorithm>
#include <string>
#include <vector>

#include "plugins/formats/picture_codec/byte_cursor.h"
#include "plugins/formats/tga/tga_format.h"

namespace velmora::formats::tga {
namespace {

using formats::picture_codec::ByteCursor;
using formats::picture_codec::Picture;

struct Header {
  uint8_t idLength = 0;
  uint8_t colourMapType = 0;
  uint8_t baseType = 0;  // 1, 2 or 3
  bool runLength = false;
  uint16_t mapFirst = 0;
  uint16_t mapLength = 0;
  uint8_t mapEntryBits = 0;
  int32_t width = 0;
  int32_t height = 0;
  uint8_t depth = 0;
  uint8_t descriptor = 0;

  uint32_t pixelBytes() const { return (depth + 7u) / 8; }
  uint32_t mapEntryBytes() const { return (mapEntryBits + 7u) / 8; }
  bool alphaAnnounced() const { return (descriptor & kAlphaBitsMask) != 0; }

  // Whether the decoded picture carries alpha: 16-bit pixels (the top bit), 32-bit
  // pixels and 32-bit colour-map entries, when the descriptor announces alpha bits.
  // The attribute bit of 16-bit colour-map entries is not alpha.
  bool hasAlpha() const {
    if (!alphaAnnounced()) return false;
    switch (baseType) {
      case kTypeColourMapped:
        return mapEntryBits == 32;
      case kTypeGrey:
        return depth == 16;
      default:
        return depth == 16 || depth == 32;
    }
  }
};

bool IsColourBits(uint8_t bits) { return bits == 15 || bits == 16 || bits == 24 || bits == 32; }

std::optional<Header> ParseHeader(ByteCursor& cursor) {
  Header h;
  h.idLength = cursor.U8();
  h.colourMapType = cursor.U8();
  const uint8_t type = cursor.U8();
  h.mapFirst = cursor.U16LE();
  h.mapLength = cursor.U16LE();
  h.mapEntryBits = cursor.U8();
  cursor.Skip(4);  // screen origin, unused
  h.width = cursor.U16LE();
  h.height = cursor.U16LE();
  h.depth = cursor.U8();
  h.descriptor = cursor.U8();
  if (!cursor.ok() || h.colourMapType > 1) return std::nullopt;
  h.runLength = (type & kRunLengthFlag) != 0;
  h.baseType = type & ~kRunLengthFlag;
  if (type > (kTypeGrey | kRunLengthFlag)) return std::nullopt;
  switch (h.baseType) {
    case kTypeColourMapped:
      if (h.colourMapType != 1 || h.mapLength == 0 || !IsColourBits(h.mapEntryBits) ||
          (h.depth != 8 && h.depth != 16)) {
        return std::nullopt;
      }
      break;
    case kTypeTrueColour:
      if (!IsColourBits(h.depth)) return std::nullopt;
      break;
    case kTypeGrey:
      if (h.depth != 8 && h.depth != 16) return std::nullopt;
      break;
    default:
      return std::nullopt;
  }
  // A map present in a picture that does not use it still has to be skipped.
  if (h.colourMapType == 1 && h.mapEntryBits == 0) return std::nullopt;
  if (!formats::picture_codec::IsDecodableSize(h.width, h.height)) return std::nullopt;
  return h;
}

// A 5-bit level to 8 bits: 31 becomes 255, fractions truncated.
uint32_t Scale5(uint32_t level) { return level * 255 / 31; }

// A 15- or 16-bit A1R5G5B5 value; the top bit is alpha only when `withAlpha`.
uint32_t FromRgb555(uint32_t value, bool withAlpha) {
  const uint32_t alpha = withAlpha ? ((value & 0x8000) ? 255 : 0) : 255;
  return MakePixel(Scale5((value >> 10) & 31), Scale5((value >> 5) & 31), Scale5(value & 31),
                   alpha);
}

// A colour of `bits` bits stored little-endian at `p` (B, G, R, A byte order).
uint32_t ColourAt(const uint8_t* p, uint8_t bits, bool withAlpha) {
  switch (bits) {
    case 15:
    case 16:
      return FromRgb555(p[0] | (p[1] << 8), withAlpha && bits == 16);
    case 24:
      return MakePixel(p[2], p[1], p[0]);
    default:
      return MakePixel(p[2], p[1], p[0], withAlpha ? p[3] : 255);
  }
}

class PixelReader {
 public:
  PixelReader(const Header& header, std::vector<uint32_t> map)
      : header_(header), alpha_(header.hasAlpha()), map_(std::move(map)) {}

  uint32_t operator()(const uint8_t* p) const {
    switch (header_.baseType) {
      case kTypeColourMapped: {
        const uint32_t index = header_.depth == 8 ? p[0] : (p[0] | (p[1] << 8));
        const uint32_t slot = index - header_.mapFirst;
        if (index >= header_.mapFirst && slot < map_.size()) return map_[slot];
        ++missing_;
        return MakePixel(0, 0, 0);
      }
      case kTypeGrey:
        return MakePixel(p[0], p[0], p[0], header_.depth == 16 && alpha_ ? p[1] : 255);
      default:
        return ColourAt(p, header_.depth, alpha_);
    }
  }

  // Pixels whose index lies outside the colour map.
  uint64_t missing() const { return missing_; }

 private:
  const Header& header_;
  bool alpha_;
  std::vector<uint32_t> map_;
  mutable uint64_t missing_ = 0;
};

// Fills `out` (the pixels in file order) from run-length packets, which may run on
// from one row to the next. Pixels of a packet past the end are dropped.
bool ReadPackets(ByteCursor& cursor, const Header& header, const PixelReader& read,
                 std::vector<uint32_t>& out) {
  const uint32_t size = header.pixelBytes();
  size_t done = 0;
  while (done < out.size()) {
    const uint8_t packet = cursor.U8();
    const size_t count = (packet & ~kRunPacket) + 1u;
    const size_t kept = std::min(count, out.size() - done);
    if (packet & kRunPacket) {
      const auto bytes = cursor.Take(size);
      if (!cursor.ok()) return false;
      std::fill_n(out.begin() + done, kept, read(bytes.data()));
    } else {
      const auto bytes = cursor.Take(size * count);
      if (!cursor.ok()) return false;
      for (size_t i = 0; i < kept; ++i) out[done + i] = read(bytes.data() + i * size);
    }
    done += kept;
  }
  return true;
}

}  // namespace

std::optional<formats::picture_codec::PictureFacts> ProbeTga(std::span<const uint8_t> bytes) {
  ByteCursor cursor(bytes);
  const auto header = ParseHeader(cursor);
  if (!header) return std::nullopt;
  formats::picture_codec::PictureFacts facts;
  facts.width = header->width;
  facts.height = header->height;
  if (header->hasAlpha()) {
    facts.bitsPerPixel = 32;
  } else if (header->baseType == kTypeColourMapped) {
    facts.bitsPerPixel = 8;
  } else {
    facts.bitsPerPixel = header->depth == 32 ? 24 : header->depth;
  }
  return facts;
}

bool DecodeTga(std::span<const uint8_t> file, Picture& picture) {
  ByteCursor cursor(file);
  const auto parsed = ParseHeader(cursor);
  if (!parsed) return false;
  const Header& header = *parsed;
  cursor.Skip(header.idLength);

  std::vector<uint32_t> map;
  if (header.colourMapType == 1) {
    const auto mapBytes = cursor.Take(uint64_t{header.mapLength} * header.mapEntryBytes());
    if (!cursor.ok()) {
      picture.note = "the colour map runs past the end of the file";
      return false;
    }
    if (header.baseType == kTypeColourMapped) {
      map.resize(header.mapLength);
      for (size_t i = 0; i < map.size(); ++i) {
        map[i] = ColourAt(mapBytes.data() + i * header.mapEntryBytes(), header.mapEntryBits,
                          header.hasAlpha());
      }
    }
  }

  // Refuse files too short for their pixels before allocating: raw data needs every
  // byte, run-length data at least one packet for every 128 pixels.
  const uint64_t total = uint64_t(header.width) * uint64_t(header.height);
  const uint64_t minimum = header.runLength ? (total + kMaxPacketPixels - 1) / kMaxPacketPixels *
                                                  (1 + header.pixelBytes())
                                            : total * header.pixelBytes();
  if (!cursor.ok() || cursor.remaining() < minimum) return false;
  if (!picture.Allocate(header.width, header.height)) return false;

  const PixelReader read(header, std::move(map));
  std::vector<uint32_t>& pixels = picture.pixels;  // file order for now
  if (header.runLength) {
    if (!ReadPackets(cursor, header, read, pixels)) return false;
  } else {
    const auto bytes = cursor.Take(minimum);
    for (size_t i = 0; i < pixels.size(); ++i)
      pixels[i] = read(bytes.data() + i * header.pixelBytes());
  }

  // File order is bottom-up, left to right unless the descriptor says otherwise.
  const size_t width = static_cast<size_t>(header.width);
  if (header.descriptor & kRightToLeft) {
    for (size_t row = 0; row < pixels.size(); row += width) {
      std::reverse(pixels.begin() + row, pixels.begin() + row + width);
    }
  }
  if (header.descriptor & kTopToBottom) {
    for (size_t top = 0, bottom = pixels.size() - width; top < bottom;
         top += width, bottom -= width) {
      std::swap_ranges(pixels.begin() + top, pixels.begin() + top + width, pixels.begin() + bottom);
    }
  }
  picture.hasAlpha = header.hasAlpha();
  if (read.missing() > 0) {
    picture.note = "pixel indexes fall outside the colour map (entries " +
                   std::to_string(header.mapFirst) + " to " +
                   std::to_string(header.mapFirst + header.mapLength - 1) + ")";
    return false;
  }
  return true;
}

}  // namespace velmora::formats::tga
