/*
 * Decodes a PCX file held in memory into a Picture of 32-bit pixels. ParseHeader checks the
 * 128-byte header and derives the size. Unpack expands the run-length or raw scanlines of every
 * plane into one buffer, and Palette picks the colour table for indexed layouts. DecodePcx then
 * builds each pixel either from three or four 8-bit planes or by gathering an index and looking it
 * up. ProbePcx reports the header facts without decoding.
 */
#include "plugins/formats/pcx/pcx_decoder.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "plugins/formats/picture_codec/byte_cursor.h"

namespace velmora::formats::pcx {
namespace {

using formats::picture_codec::ByteCursor;
using formats::picture_codec::Picture;

constexpr uint8_t kManufacturer = 0x0a;
constexpr size_t kHeaderSize = 128;
constexpr size_t kHeaderPaletteOffset = 16;
constexpr uint8_t kEndPaletteMarker = 0x0c;
constexpr size_t kEndPaletteBytes = 768;
constexpr uint8_t kRunMarker = 0xc0;  // two top bits set: a run
// The low six bits of a run byte give its length, 0 to 63.
constexpr uint32_t kMaxRunLength = 63;

struct Header {
  bool runLength = true;
  uint32_t bits = 0;  // per plane
  uint32_t planes = 0;
  int64_t width = 0;
  int64_t height = 0;
  uint32_t bytesPerLine = 0;

  uint32_t scanlineBytes() const { return planes * bytesPerLine; }
  // Only 8-bit pixels in three or four planes hold colour directly. Every other accepted layout is
  // an index into the palette.
  bool isIndexed() const { return !(bits == 8 && planes >= 3); }
  bool hasAlpha() const { return bits == 8 && planes == 4; }
};

// Accepts up to four 1-bit planes (up to 16 colours), one plane of 2, 4 or 8 bits, or three or
// four 8-bit planes.
bool IsSupportedLayout(uint32_t bits, uint32_t planes) {
  switch (bits) {
    case 1:
      return planes >= 1 && planes <= 4;
    case 2:
    case 4:
      return planes == 1;
    case 8:
      return planes == 1 || planes == 3 || planes == 4;
    default:
      return false;
  }
}

std::optional<Header> ParseHeader(std::span<const uint8_t> bytes) {
  ByteCursor cursor(bytes);
  const uint8_t manufacturer = cursor.U8();
  cursor.Skip(1);  // version
  const uint8_t encoding = cursor.U8();
  Header h;
  h.bits = cursor.U8();
  const uint32_t xMin = cursor.U16LE();
  const uint32_t yMin = cursor.U16LE();
  const uint32_t xMax = cursor.U16LE();
  const uint32_t yMax = cursor.U16LE();
  // The plane count and bytes per line are read at fixed header offsets. A short buffer yields
  // zeros and fails the cursor, which the next check catches.
  cursor.Seek(65);
  h.planes = cursor.U8();
  h.bytesPerLine = cursor.U16LE();
  if (!cursor.ok() || bytes.size() < kHeaderSize || manufacturer != kManufacturer || encoding > 1 ||
      xMax < xMin || yMax < yMin || !IsSupportedLayout(h.bits, h.planes)) {
    return std::nullopt;
  }
  h.runLength = encoding == 1;
  h.width = int64_t{xMax} - xMin + 1;
  h.height = int64_t{yMax} - yMin + 1;
  // Each plane line must hold width x bits rounded up to whole bytes; for example, 100 pixels of 1
  // bit need 13 bytes.
  if (h.bytesPerLine < (h.width * h.bits + 7) / 8) return std::nullopt;
  if (!formats::picture_codec::IsDecodableSize(h.width, h.height)) return std::nullopt;
  return h;
}

// The decoded scanlines, each plane after plane. Runs may carry on from one
// scanline into the next; a run past the last scanline is cut.
bool Unpack(std::span<const uint8_t> data, const Header& header, std::vector<uint8_t>& out) {
  const uint64_t total = uint64_t{header.scanlineBytes()} * uint64_t(header.height);
  // Each two-byte run yields at most 63 bytes: refuse files too short for their size.
  const uint64_t most = header.runLength ? data.size() * uint64_t{kMaxRunLength} : data.size();
  // Example: 3 planes of 100 bytes over 10 rows need 3000 bytes. 40 bytes of run-length data can
  // give at most 2520, so the file is refused before the buffer is sized.
  if (total > most) return false;
  out.resize(static_cast<size_t>(total));
  if (!header.runLength) {
    std::copy_n(data.begin(), out.size(), out.begin());
    return true;
  }
  ByteCursor cursor(data);
  size_t done = 0;
  while (done < out.size()) {
    const uint8_t byte = cursor.U8();
    // A byte 0xC5 repeats the following byte 5 times. A run longer than the space left is cut to
    // fit.
    if ((byte & kRunMarker) == kRunMarker) {
      const uint8_t value = cursor.U8();
      const size_t count = std::min<size_t>(byte & kMaxRunLength, out.size() - done);
      std::fill_n(out.begin() + done, count, value);
      done += count;
    } else {
      out[done++] = byte;
    }
    // A read past the data yields zero and fails the cursor. Checking after each step turns a
    // truncated stream into failure instead of zero-filled lines.
    if (!cursor.ok()) return false;
  }
  return true;
}

std::array<uint32_t, 256> Palette(std::span<const uint8_t> file, const Header& header,
                                  std::string& note) {
  std::array<uint32_t, 256> colours{};
  const uint32_t indexBits = header.bits * header.planes;
  // One bit in one plane is fixed black and white. Up to 4 index bits use the 16 three-byte
  // entries in the header at offset 16. Eight bits need the 768-byte table that follows a marker
  // byte at the end of the file.
  if (indexBits == 1) {
    colours[0] = MakePixel(0, 0, 0);
    colours[1] = MakePixel(255, 255, 255);
  } else if (indexBits <= 4) {
    const uint8_t* rgb = file.data() + kHeaderPaletteOffset;
    for (int i = 0; i < 16; ++i, rgb += 3) colours[i] = MakePixel(rgb[0], rgb[1], rgb[2]);
  } else if (file.size() >= kHeaderSize + 1 + kEndPaletteBytes &&
             file[file.size() - kEndPaletteBytes - 1] == kEndPaletteMarker) {
    const uint8_t* rgb = file.data() + file.size() - kEndPaletteBytes;
    for (int i = 0; i < 256; ++i, rgb += 3) colours[i] = MakePixel(rgb[0], rgb[1], rgb[2]);
  } else {
    // Early 8-bit files are grey and carry no table; others lost theirs.
    note = "no colour table at the end of the file: the indexes are shown as grey levels";
    for (uint32_t i = 0; i < 256; ++i) colours[i] = MakePixel(i, i, i);
  }
  return colours;
}

}  // namespace

std::optional<formats::picture_codec::PictureFacts> ProbePcx(std::span<const uint8_t> bytes) {
  const auto header = ParseHeader(bytes);
  if (!header) return std::nullopt;
  formats::picture_codec::PictureFacts facts;
  facts.width = static_cast<int32_t>(header->width);
  facts.height = static_cast<int32_t>(header->height);
  facts.bitsPerPixel = static_cast<int32_t>(header->bits * header->planes);
  return facts;
}

bool DecodePcx(std::span<const uint8_t> file, Picture& picture) {
  const auto parsed = ParseHeader(file);
  if (!parsed) return false;
  const Header& header = *parsed;
  std::vector<uint8_t> lines;
  if (!Unpack(file.subspan(kHeaderSize), header, lines)) return false;
  if (!picture.Allocate(header.width, header.height)) return false;

  const auto palette = Palette(file, header, picture.note);
  const size_t planeBytes = header.bytesPerLine;
  for (int64_t y = 0; y < header.height; ++y) {
    const uint8_t* line = lines.data() + static_cast<size_t>(y) * header.scanlineBytes();
    uint32_t* out = picture.RowFromTop(static_cast<int32_t>(y));
    for (int64_t x = 0; x < header.width; ++x) {
      if (!header.isIndexed()) {
        // Planes follow each other within a scanline, planeBytes apart. Without a fourth plane,
        // the pixel is opaque.
        const uint8_t alpha = header.hasAlpha() ? line[3 * planeBytes + x] : 255;
        out[x] = MakePixel(line[x], line[planeBytes + x], line[2 * planeBytes + x], alpha);
        continue;
      }
      uint32_t index = 0;
      if (header.bits == 1) {
        // One bit of the index in each plane, plane 0 the lowest.
        for (uint32_t p = 0; p < header.planes; ++p) {
          // Example: x = 10 reads byte 1 of each plane at bit 5, counting from the top bit. Plane
          // p supplies bit p of the index.
          index |= ((line[p * planeBytes + (x >> 3)] >> (7 - (x & 7))) & 1u) << p;
        }
      } else {
        const int64_t bit = x * header.bits;
        // Packed pixels fill bytes from the top bit. With 4 bits, x = 2 takes the high nibble of
        // byte 1 (shift 4) and x = 3 takes the low nibble (shift 0).
        const uint32_t shift = 8 - header.bits - static_cast<uint32_t>(bit & 7);
        index = (line[bit >> 3] >> shift) & ((1u << header.bits) - 1);
      }
      out[x] = palette[index];
    }
  }
  picture.hasAlpha = header.hasAlpha();
  return true;
}

}  // namespace velmora::formats::pcx
