/*
 * Reads Windows icon containers, from memory or a file, through IconBytes, whose reads fail rather
 * than run past the end. The directory of 16-byte entries is parsed first. DecodeIconEntry turns
 * one entry, PNG through libpng or a classic bitmap with palette, colour rows and transparency
 * mask, into 32-bit pixels stored bottom row first. PickIconEntry chooses the largest entry,
 * preferring the deepest colour among equals. ReadIconImage chains opening, decoding and image
 * creation.
 */
#include "imaging/watermark/icon_file.h"

#include <png.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace velmora::imaging::watermark {
namespace {

// Sizes of the icon file header, one directory entry and the 40-byte bitmap info header.
constexpr size_t kIconHeaderBytes = 6;
constexpr size_t kDirectoryEntryBytes = 16;
constexpr size_t kBitmapHeaderBytes = 40;
constexpr uint32_t kMaxPaletteEntries = 256;

// Little-endian fields assembled byte by byte, independent of the machine's byte order.
uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t Le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

class MemoryBytes final : public IconBytes {
 public:
  explicit MemoryBytes(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  uint64_t Size() const override { return bytes_.size(); }
  // The bounds test compares count with the bytes left, so offset + count cannot overflow. A zero
  // count at the very end succeeds, and memcpy is skipped for it.
  bool Read(uint64_t offset, void* out, size_t count) override {
    if (offset > bytes_.size() || count > bytes_.size() - offset) return false;
    if (count > 0) std::memcpy(out, bytes_.data() + offset, count);
    return true;
  }

 private:
  std::span<const uint8_t> bytes_;
};

class FileBytes final : public IconBytes {
 public:
  FileBytes(std::FILE* file, uint64_t size) : file_(file), size_(size) {}
  ~FileBytes() override { std::fclose(file_); }
  uint64_t Size() const override { return size_; }
  // Same bounds test against the size taken at open. A short fread counts as failure. The object
  // owns the handle and closes it when destroyed.
  bool Read(uint64_t offset, void* out, size_t count) override {
    if (offset > size_ || count > size_ - offset) return false;
    if (fseeko(file_, static_cast<off_t>(offset), SEEK_SET) != 0) return false;
    return std::fread(out, 1, count, file_) == count;
  }

 private:
  std::FILE* file_;
  uint64_t size_;
};

struct BitmapHeader {
  uint32_t size = 0;
  int32_t width = 0;
  int32_t height = 0;
  uint16_t bitCount = 0;
  uint32_t coloursUsed = 0;
};

// Reads the 40-byte header at `offset` and takes its size, width, height, bit count and
// colours-used fields from offsets 0, 4, 8, 14 and 32.
std::optional<BitmapHeader> ReadBitmapHeader(IconBytes& bytes, uint64_t offset) {
  uint8_t raw[kBitmapHeaderBytes];
  if (!bytes.Read(offset, raw, sizeof raw)) return std::nullopt;
  BitmapHeader header;
  header.size = Le32(raw);
  header.width = static_cast<int32_t>(Le32(raw + 4));
  header.height = static_cast<int32_t>(Le32(raw + 8));
  header.bitCount = Le16(raw + 14);
  header.coloursUsed = Le32(raw + 32);
  return header;
}

constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// Signature, IHDR length and type, then width, height, bit depth and colour type.
constexpr size_t kPngHeadBytes = 8 + 8 + 10;

// True only when the entry's data begins with the PNG signature. A failed read counts as not PNG.
bool HoldsPng(IconBytes& bytes, uint32_t offset) {
  uint8_t head[8];
  return bytes.Read(offset, head, sizeof head) && std::memcmp(head, kPngSignature, 8) == 0;
}

// PNG stores its integers big-endian.
uint32_t Be32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
         static_cast<uint32_t>(p[2]) << 8 | p[3];
}

// The PNG picture of an entry, through libpng; false with the reason in `problem`.
bool DecodePngEntry(IconBytes& bytes, const IconDirectoryEntry& entry, IconPicture& picture) {
  // Checked before allocating, so a claimed size larger than the whole file never allocates.
  if (entry.dataSize > bytes.Size()) {
    picture.problem = "its PNG picture runs past the end of the file";
    return false;
  }
  std::vector<uint8_t> data(entry.dataSize);
  // The read also fails when offset plus size passes the file's end.
  if (!bytes.Read(entry.dataOffset, data.data(), data.size())) {
    picture.problem = "its PNG picture runs past the end of the file";
    return false;
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  // This step reads only the header and fills width and height. image.message explains any
  // failure.
  if (png_image_begin_read_from_memory(&image, data.data(), data.size()) == 0) {
    picture.problem = std::string("its PNG picture is damaged (") + image.message + ")";
    return false;
  }
  // The size is checked before the pixel buffer is allocated, both as a whole and per side.
  if (!IsAllowedImageSize(image.width, image.height) || image.width > kMaxImagePixels ||
      image.height > kMaxImagePixels) {
    png_image_free(&image);
    picture.problem = "its PNG picture is too large";
    return false;
  }
  // Four bytes a pixel, blue first, alpha last.
  image.format = PNG_FORMAT_BGRA;
  std::vector<uint32_t> pixels(size_t{image.width} * image.height);
  // A negative stride writes the bottom row first, as our pictures are stored.
  const png_int_32 stride = -static_cast<png_int_32>(image.width * 4);
  if (png_image_finish_read(&image, nullptr, pixels.data(), stride, nullptr) == 0) {
    picture.problem = std::string("its PNG picture is damaged (") + image.message + ")";
    png_image_free(&image);
    return false;
  }
  picture.width = static_cast<int32_t>(image.width);
  picture.height = static_cast<int32_t>(image.height);
  picture.pixels = std::move(pixels);
  // `decoded` tells a real picture from the grey fill returned for unreadable entries.
  picture.decoded = true;
  return true;
}

// Bytes of one row of `width` pixels of `bits` each, padded to four bytes.
uint64_t PaddedRowBytes(int64_t width, int64_t bits) { return ((width * bits + 31) / 32) * 4; }

}  // namespace

// Wraps the span as a view without copying. The bytes must outlive the returned object.
std::unique_ptr<IconBytes> IconBytesInMemory(std::span<const uint8_t> bytes) {
  return std::make_unique<MemoryBytes>(bytes);
}

// Opens for binary reading and refuses anything but a regular file, closing it first. The size
// comes from fstat, and FileBytes then owns the handle.
std::unique_ptr<IconBytes> OpenIconFile(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return nullptr;
  struct stat status {};
  if (fstat(fileno(file), &status) != 0 || !S_ISREG(status.st_mode)) {
    std::fclose(file);
    return nullptr;
  }
  return std::make_unique<FileBytes>(file, static_cast<uint64_t>(status.st_size));
}

// Nullopt when the 6-byte header cannot be read or the claimed entries do not fit the file. A
// count of 0 yields an empty list.
std::optional<std::vector<IconDirectoryEntry>> ReadIconDirectory(IconBytes& bytes) {
  uint8_t header[kIconHeaderBytes];
  if (!bytes.Read(0, header, sizeof header)) return std::nullopt;
  const uint16_t count = Le16(header + 4);
  // A count larger than the file can hold is a lie: refuse before trusting any entry.
  if (bytes.Size() - kIconHeaderBytes < count * kDirectoryEntryBytes) return std::nullopt;
  // The count is a 16-bit field, so this buffer holds at most 65535 * 16 = 1048560 bytes.
  std::vector<uint8_t> raw(count * kDirectoryEntryBytes);
  if (!bytes.Read(kIconHeaderBytes, raw.data(), raw.size())) return std::nullopt;
  std::vector<IconDirectoryEntry> entries(count);
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* p = raw.data() + i * kDirectoryEntryBytes;
    // Byte 3 of each entry is the format's reserved byte and is skipped. Widths and heights are
    // kept as stored, 0 included.
    entries[i] = {p[0], p[1], p[2], Le16(p + 4), Le16(p + 6), Le32(p + 8), Le32(p + 12)};
  }
  return entries;
}

// Reads the signature, the first chunk header and the IHDR fields. Nullopt when the data is not
// PNG, the first chunk is not IHDR, or a side is 0 or beyond int32.
std::optional<PngEntryFacts> ReadPngEntryFacts(IconBytes& bytes, const IconDirectoryEntry& entry) {
  uint8_t head[kPngHeadBytes];
  if (!bytes.Read(entry.dataOffset, head, sizeof head) ||
      std::memcmp(head, kPngSignature, 8) != 0 || std::memcmp(head + 12, "IHDR", 4) != 0) {
    return std::nullopt;
  }
  PngEntryFacts facts;
  const uint32_t width = Be32(head + 16), height = Be32(head + 20);
  if (width == 0 || height == 0 || width > 0x7fffffffu || height > 0x7fffffffu) return std::nullopt;
  facts.width = static_cast<int32_t>(width);
  facts.height = static_cast<int32_t>(height);
  const int depth = head[24];
  // Grey and palette pictures keep their bit depth, RGB triples it, so 8-bit RGB gives 24. Types
  // with alpha give 32.
  switch (head[25]) {  // colour type
    case 0:
    case 3:
      facts.bitCount = depth;
      break;
    case 2:
      facts.bitCount = 3 * depth;
      break;
    default:  // grey or colour with alpha
      facts.bitCount = 32;
      break;
  }
  // A transparency chunk makes any picture one with alpha; it comes before the data.
  uint64_t at = uint64_t{entry.dataOffset} + 8;
  // Starts after the signature. Each chunk is a length, a type, the data and a 4-byte CRC, hence
  // 12 + length per step. The walk stops at the first IDAT, at an unreadable chunk, after 64
  // chunks or at the entry's stated end.
  const uint64_t end = uint64_t{entry.dataOffset} + entry.dataSize;
  for (int chunks = 0; chunks < 64 && at + 8 <= end; ++chunks) {
    uint8_t chunk[8];
    if (!bytes.Read(at, chunk, sizeof chunk)) break;
    if (std::memcmp(chunk + 4, "tRNS", 4) == 0) facts.bitCount = 32;
    if (std::memcmp(chunk + 4, "IDAT", 4) == 0) break;
    at += uint64_t{12} + Be32(chunk);
  }
  return facts;
}

// An index out of range falls back to entry 0. Nullopt when there is no readable directory or it
// is empty.
std::optional<IconPicture> DecodeIconEntry(IconBytes& bytes, int32_t index, bool readPng) {
  const auto directory = ReadIconDirectory(bytes);
  if (!directory || directory->empty()) return std::nullopt;
  const bool inRange = index >= 0 && static_cast<size_t>(index) < directory->size();
  const IconDirectoryEntry& entry = (*directory)[inRange ? index : 0];
  if (readPng && HoldsPng(bytes, entry.dataOffset)) {
    IconPicture picture;
    // The bit count comes from the PNG header and is kept even when full decoding fails.
    if (const auto facts = ReadPngEntryFacts(bytes, entry)) picture.bitCount = facts->bitCount;
    if (DecodePngEntry(bytes, entry, picture)) return picture;
    // Unreadable: the grey fill at the directory's size, as for other entries.
    if (entry.width == 0 || entry.height == 0) return std::nullopt;
    picture.width = entry.width;
    picture.height = entry.height;
    picture.pixels.assign(static_cast<size_t>(picture.width) * picture.height, kIconBackground);
    return picture;
  }
  if (entry.width == 0 || entry.height == 0) return std::nullopt;

  IconPicture picture;
  picture.width = entry.width;
  picture.height = entry.height;
  // Prefilled with kIconBackground, so an unsupported depth still returns a filled picture of the
  // directory's size.
  picture.pixels.assign(static_cast<size_t>(picture.width) * picture.height, kIconBackground);

  uint64_t offset = entry.dataOffset;
  const auto header = ReadBitmapHeader(bytes, offset);
  // A header shorter than 40 bytes is refused.
  if (!header || header->size < kBitmapHeaderBytes) return std::nullopt;
  offset += kBitmapHeaderBytes;
  const int bits = header->bitCount;
  picture.bitCount = bits;
  // Unsupported depths return the grey picture with `decoded` false and the reason in `problem`.
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) {
    picture.problem = std::to_string(bits) + "-bit bitmaps are not supported";
    return picture;
  }
  picture.decoded = true;

  std::vector<uint8_t> palette;
  // Palette entries are 4 bytes: blue, green, red, reserved. 8-bit pictures always read 256
  // entries. 1- and 4-bit ones use colours-used, or 2^bits when it is 0, so a 4-bit picture
  // usually reads 16 entries, 64 bytes.
  if (bits <= 8) {
    uint32_t entries = header->coloursUsed;
    if (bits == 8 || entries == 0) entries = 1u << bits;
    // More than 256 entries is refused.
    if (entries > kMaxPaletteEntries) return std::nullopt;
    palette.resize(entries * 4);
    if (!bytes.Read(offset, palette.data(), palette.size())) return std::nullopt;
    offset += palette.size();
  }

  const int32_t w = picture.width, h = picture.height;
  // Example at 16 pixels wide and 4 bits: (64 + 31) / 32 * 4 = 8 bytes a colour row. The mask row
  // is (16 + 31) / 32 * 4 = 4 bytes.
  const uint64_t colourStride = PaddedRowBytes(w, bits);
  const uint64_t maskStride = PaddedRowBytes(w, 1);
  // Row counts come from the directory's height, not the header's.
  std::vector<uint8_t> colour(colourStride * h);
  if (!bytes.Read(offset, colour.data(), colour.size())) return std::nullopt;
  offset += colour.size();
  std::vector<uint8_t> mask(maskStride * h);
  // 32-bit entries carry their own alpha, so only the others need the mask.
  if (!bytes.Read(offset, mask.data(), mask.size()) && bits != 32) return std::nullopt;

  // Zero for 24- and 32-bit pictures, which read no palette.
  const uint32_t paletteEntries = static_cast<uint32_t>(palette.size() / 4);
  // Rows are copied in file order, so the bitmap's bottom-up rows stay bottom-up, as on the PNG
  // path.
  for (int32_t row = 0; row < h; ++row) {
    const uint8_t* colourRow = colour.data() + row * colourStride;
    const uint8_t* maskRow = mask.data() + row * maskStride;
    uint32_t* out = picture.pixels.data() + static_cast<size_t>(row) * w;
    for (int32_t x = 0; x < w; ++x) {
      if (bits == 32) {
        // 32-bit pixels are taken whole, alpha included. The mask plays no part.
        out[x] = Le32(colourRow + 4 * x);
        continue;
      }
      uint32_t blue = 0, green = 0, red = 0;
      if (bits == 24) {
        blue = colourRow[3 * x], green = colourRow[3 * x + 1], red = colourRow[3 * x + 2];
      } else {
        // Example at 4 bits: x = 2 gives shift 4, the high nibble of byte 1. x = 3 gives shift 0,
        // its low nibble.
        const int perByte = 8 / bits;
        const int shift = 8 - bits * (x % perByte + 1);  // high bits first
        const uint32_t slot = (colourRow[x / perByte] >> shift) & ((1u << bits) - 1);
        // An index past a short palette reads as black rather than past the table.
        if (slot < paletteEntries) {
          blue = palette[4 * slot], green = palette[4 * slot + 1], red = palette[4 * slot + 2];
        }
      }
      // A set mask bit, most significant first, makes the pixel fully transparent.
      const bool transparent = (maskRow[x / 8] >> (7 - x % 8)) & 1;
      out[x] = MakePixel(red, green, blue, transparent ? 0 : 255);
    }
  }
  return picture;
}

// Returns 0 when the directory is unreadable and -1 when it is empty. Otherwise, among entries
// matching both the largest width and the largest height, it returns the one whose bitmap header
// gives the most bits. A header that cannot be read counts as -1 bits.
int32_t PickIconEntry(IconBytes& bytes) {
  const auto directory = ReadIconDirectory(bytes);
  if (!directory) return 0;
  if (directory->empty()) return -1;
  uint8_t maxWidth = 0, maxHeight = 0;
  for (const auto& entry : *directory) {
    maxWidth = std::max(maxWidth, entry.width);
    maxHeight = std::max(maxHeight, entry.height);
  }
  int32_t best = -1;
  int32_t bestBits = -1;
  for (size_t i = 0; i < directory->size(); ++i) {
    const auto& entry = (*directory)[i];
    if (entry.width != maxWidth || entry.height != maxHeight) continue;
    const auto header = ReadBitmapHeader(bytes, entry.dataOffset);
    const int32_t bits = header ? header->bitCount : -1;
    // The first matching entry is always taken. A later one replaces it only with strictly more
    // bits, so ties keep the earliest.
    if (best < 0 || bits > bestBits) best = static_cast<int32_t>(i), bestBits = bits;
  }
  if (best >= 0) return best;
  // The widest entry is not the highest (say 32 x 16 beside 16 x 32): take the last entry
  // that raised either running maximum.
  int32_t lastRaised = 0;
  // Example: entries 32 x 16 then 16 x 32. The first raises both maxima and the second raises the
  // height, so index 1 is returned.
  int32_t runWidth = 0, runHeight = 0;
  for (size_t i = 0; i < directory->size(); ++i) {
    const auto& entry = (*directory)[i];
    if (entry.width > runWidth) runWidth = entry.width, lastRaised = static_cast<int32_t>(i);
    if (entry.height > runHeight) runHeight = entry.height, lastRaised = static_cast<int32_t>(i);
  }
  return lastRaised;
}

// A file that cannot be opened gives 0, the same as an unreadable directory.
int32_t PickIconEntry(const std::string& path) {
  auto bytes = OpenIconFile(path);
  return bytes ? PickIconEntry(*bytes) : 0;
}

// Null when there are no raster services, the file cannot be opened or the entry gives no picture.
// Otherwise the raster services build a 32-bit image from the decoded pixels, which for
// unsupported depths is the grey fill.
DibImage* ReadIconImage(RasterServices* raster, const std::string& path, int32_t index) {
  if (raster == nullptr) return nullptr;
  auto bytes = OpenIconFile(path);
  if (!bytes) return nullptr;
  const auto picture = DecodeIconEntry(*bytes, index);
  if (!picture) return nullptr;
  return raster->CreateImage32(picture->width, picture->height, picture->pixels.data());
}

}  // namespace velmora::imaging::watermark
