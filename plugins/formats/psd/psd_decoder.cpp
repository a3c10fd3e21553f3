/*
 * Decodes the merged picture of a PSD document into a 32-bit Picture. ParseHeader checks the fixed
 * header. DecodePsd then reads the colour table and skips the resource and layer sections.
 * PlanRows records where each row of each used channel lies and refuses files too short for them.
 * Each row is unpacked by UnpackRow when PackBits is used, and StoreRow writes it into its own
 * byte of each pixel, one channel at a time.
 */
#include "plugins/formats/psd/psd_decoder.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "plugins/formats/picture_codec/byte_cursor.h"

namespace velmora::formats::psd {
namespace {

using formats::picture_codec::ByteCursor;
using formats::picture_codec::Picture;

constexpr uint16_t kModeGrey = 1;
constexpr uint16_t kModeIndexed = 2;
constexpr uint16_t kModeRgb = 3;
constexpr uint16_t kCompressionRaw = 0;
constexpr uint16_t kCompressionPackBits = 1;
constexpr uint16_t kMaxChannels = 56;
constexpr size_t kIndexedTableBytes = 768;
constexpr uint64_t kPackBitsMaxGrowth = 64;  // two bytes make at most 128

struct Header {
  bool largeDocument = false;  // version 2: wider length fields
  uint32_t channels = 0;
  int64_t width = 0;
  int64_t height = 0;
  uint32_t depth = 0;
  uint16_t mode = 0;

  // RGB has three colour channels, grey and indexed one; any channel beyond these makes hasAlpha
  // true, but only the first such channel is read.
  uint32_t colourChannels() const { return mode == kModeRgb ? 3 : 1; }
  bool hasAlpha() const { return channels > colourChannels(); }
  // Channels the merged picture is made of: the colour ones and alpha.
  uint32_t usedChannels() const { return colourChannels() + (hasAlpha() ? 1 : 0); }
  // Bytes of one channel row: width 100 at depth 16 gives 200 bytes.
  uint64_t rowBytes() const { return uint64_t(width) * (depth / 8); }
};

std::optional<Header> ParseHeader(ByteCursor& cursor) {
  if (cursor.U32BE() != 0x38425053) return std::nullopt;  // "8BPS"
  const uint16_t version = cursor.U16BE();
  // Six reserved bytes lie between the version and the channel count.
  cursor.Skip(6);
  Header h;
  h.largeDocument = version == 2;
  h.channels = cursor.U16BE();
  // The file stores the height before the width.
  h.height = cursor.U32BE();
  h.width = cursor.U32BE();
  h.depth = cursor.U16BE();
  h.mode = cursor.U16BE();
  if (!cursor.ok() || (version != 1 && version != 2)) return std::nullopt;
  if (h.mode != kModeGrey && h.mode != kModeIndexed && h.mode != kModeRgb) return std::nullopt;
  // Depth 8 is taken in any mode, depth 16 only for grey and RGB, so an index always fits the
  // 256-entry palette.
  if (h.depth != 8 && (h.depth != 16 || h.mode == kModeIndexed)) return std::nullopt;
  if (h.channels < h.colourChannels() || h.channels > kMaxChannels) return std::nullopt;
  if (!formats::picture_codec::IsDecodableSize(h.width, h.height)) return std::nullopt;
  return h;
}

// Where each row of each used channel is, and how many bytes it takes in the file.
struct RowSpan {
  uint64_t offset = 0;
  uint64_t size = 0;
};

// Plans the reads of the merged picture's rows, checking them against the file,
// before anything is allocated.
bool PlanRows(ByteCursor& cursor, const Header& header, uint16_t compression,
              std::vector<RowSpan>& rows) {
  const uint64_t rowBytes = header.rowBytes();
  const uint64_t height = uint64_t(header.height);
  const uint64_t used = header.usedChannels();
  if (compression == kCompressionRaw) {
    // Raw rows lie back to back, channel after channel, so row i starts i * rowBytes past the data
    // start: with height 10 and rowBytes 200, channel 1's first row is 2000 bytes in.
    if (rowBytes * height * used > cursor.remaining()) return false;
    rows.resize(used * height);
    for (uint64_t i = 0; i < rows.size(); ++i) {
      rows[i] = {cursor.position() + i * rowBytes, rowBytes};
    }
    return true;
  }
  if (compression != kCompressionPackBits) return false;
  // A table of byte counts for every row of every channel, then the rows.
  const uint64_t countBytes = header.largeDocument ? 4 : 2;
  // The count table lists every channel, including any past alpha, while rows are planned only for
  // the used channels; because those come first in the file, the running offset lands on their
  // rows.
  const uint64_t entries = uint64_t{header.channels} * height;
  if (entries * countBytes > cursor.remaining()) return false;
  const auto table = cursor.Take(entries * countBytes);
  uint64_t offset = cursor.position();
  rows.resize(used * height);
  ByteCursor counts(table);
  for (uint64_t i = 0; i < rows.size(); ++i) {
    const uint64_t size = header.largeDocument ? counts.U32BE() : counts.U16BE();
    // A row whose packed size times 64 is under rowBytes cannot unpack to a full row and is
    // refused, as is a row reaching past the file's end.
    if (size * kPackBitsMaxGrowth < rowBytes || size > cursor.size() - offset) return false;
    rows[i] = {offset, size};
    offset += size;
  }
  return true;
}

// One PackBits row; false when the data ends before the row is full.
bool UnpackRow(std::span<const uint8_t> in, std::vector<uint8_t>& out) {
  size_t done = 0;
  size_t at = 0;
  while (done < out.size()) {
    if (at >= in.size()) return false;
    // A header byte n from 0 to 127 copies the next n+1 bytes, -1 to -127 repeats the next byte
    // 1-n times, and -128 does nothing; copies are cut at the row's end, so a packet running past
    // it only loses the excess.
    const auto n = static_cast<int8_t>(in[at++]);
    if (n >= 0) {
      const size_t count = static_cast<size_t>(n) + 1;
      if (count > in.size() - at) return false;
      const size_t kept = std::min(count, out.size() - done);
      std::copy_n(in.begin() + at, kept, out.begin() + done);
      at += count;
      done += kept;
    } else if (n != -128) {
      if (at >= in.size()) return false;
      const size_t kept = std::min<size_t>(1 - n, out.size() - done);
      std::fill_n(out.begin() + done, kept, in[at++]);
      done += kept;
    }
  }
  return true;
}

enum class Role { kRed, kGreen, kBlue, kGrey, kIndex, kAlpha };

// Channels are numbered in file order: colour channels first, then alpha.
Role RoleOf(const Header& header, uint32_t channel) {
  if (channel >= header.colourChannels()) return Role::kAlpha;
  if (header.mode == kModeRgb)
    return channel == 0 ? Role::kRed : channel == 1 ? Role::kGreen : Role::kBlue;
  return header.mode == kModeGrey ? Role::kGrey : Role::kIndex;
}

// 16-bit levels scale to 8 bits with truncation, as everywhere in the system.
void StoreRow(const uint8_t* values, const Header& header, Role role,
              const std::array<uint32_t, 256>& palette, uint32_t* out) {
  for (int64_t x = 0; x < header.width; ++x) {
    // Big-endian 16-bit levels scale down with truncation: 32768 gives 32768 * 255 / 65535 = 127.
    const uint32_t v =
        header.depth == 16 ? ((values[2 * x] << 8) | values[2 * x + 1]) * 255u / 65535u : values[x];
    uint32_t& pixel = out[x];
    // Pixels hold alpha in bits 24-31, red 16-23, green 8-15 and blue 0-7; each role replaces only
    // its own bytes, so channels can be stored one after another, and grey and index roles set all
    // three colour bytes.
    switch (role) {
      case Role::kRed:
        pixel = (pixel & 0xff00ffffu) | (v << 16);
        break;
      case Role::kGreen:
        pixel = (pixel & 0xffff00ffu) | (v << 8);
        break;
      case Role::kBlue:
        pixel = (pixel & 0xffffff00u) | v;
        break;
      case Role::kGrey:
        pixel = (pixel & 0xff000000u) | (v << 16) | (v << 8) | v;
        break;
      case Role::kIndex:
        pixel = (pixel & 0xff000000u) | (palette[v] & 0x00ffffffu);
        break;
      case Role::kAlpha:
        pixel = (pixel & 0x00ffffffu) | (v << 24);
        break;
    }
  }
}

}  // namespace

std::optional<formats::picture_codec::PictureFacts> ProbePsd(std::span<const uint8_t> bytes) {
  ByteCursor cursor(bytes);
  const auto header = ParseHeader(cursor);
  if (!header) return std::nullopt;
  formats::picture_codec::PictureFacts facts;
  facts.width = static_cast<int32_t>(header->width);
  facts.height = static_cast<int32_t>(header->height);
  // Reports 32 bits with alpha, 24 for RGB and 8 for grey or indexed, whatever the sample depth.
  facts.bitsPerPixel = header->hasAlpha() ? 32 : header->mode == kModeRgb ? 24 : 8;
  return facts;
}

bool DecodePsd(std::span<const uint8_t> file, Picture& picture) {
  ByteCursor cursor(file);
  const auto parsed = ParseHeader(cursor);
  if (!parsed) return false;
  const Header& header = *parsed;

  // Colour mode data: the colour table of an indexed picture, 256 reds, greens, blues.
  const uint32_t modeDataBytes = cursor.U32BE();
  const auto modeData = cursor.Take(modeDataBytes);
  std::array<uint32_t, 256> palette{};
  if (header.mode == kModeIndexed) {
    if (modeData.size() < kIndexedTableBytes) {
      picture.note = "the colour table holds " + std::to_string(modeData.size()) +
                     " bytes, not the 768 an indexed picture needs";
      return false;
    }
    for (size_t i = 0; i < 256; ++i) {
      // Entry i takes its red, green and blue from bytes i, 256 + i and 512 + i.
      palette[i] = MakePixel(modeData[i], modeData[256 + i], modeData[512 + i]);
    }
  }
  cursor.Skip(cursor.U32BE());                                          // image resources
  // Large documents give the layer section a 64-bit length, the others 32 bits.
  cursor.Skip(header.largeDocument ? cursor.U64BE() : cursor.U32BE());  // layers and masks
  const uint16_t compression = cursor.U16BE();
  if (!cursor.ok()) return false;

  std::vector<RowSpan> rows;
  // Rows are planned and checked before Allocate, so a short file claiming a large picture fails
  // without the picture being allocated.
  if (!PlanRows(cursor, header, compression, rows)) return false;
  if (!picture.Allocate(header.width, header.height)) return false;

  // One buffer of rowBytes is reused for every unpacked row; raw rows are read straight from the
  // file span.
  std::vector<uint8_t> unpacked(static_cast<size_t>(header.rowBytes()));
  const auto height = static_cast<int32_t>(header.height);
  for (uint32_t channel = 0; channel < header.usedChannels(); ++channel) {
    const Role role = RoleOf(header, channel);
    for (int32_t y = 0; y < height; ++y) {
      const RowSpan& row = rows[size_t{channel} * height + y];
      const auto in = file.subspan(static_cast<size_t>(row.offset), static_cast<size_t>(row.size));
      const uint8_t* values = in.data();
      if (compression == kCompressionPackBits) {
        if (!UnpackRow(in, unpacked)) return false;
        values = unpacked.data();
      }
      StoreRow(values, header, role, palette, picture.RowFromTop(y));
    }
  }
  picture.hasAlpha = header.hasAlpha();
  return true;
}

}  // namespace velmora::formats::psd
