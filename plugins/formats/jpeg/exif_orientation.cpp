/*
 * Finds the orientation tag in the first IFD of an Exif block. Every read offset is checked
 * against the block's size through TiffBytes::Has first, because U16 and U32 do no checks of their
 * own.
 */
#include "plugins/formats/jpeg/exif_orientation.h"

#include <cstring>

namespace velmora::formats::jpeg {
namespace {

// The tag number, the SHORT value type and the size of one IFD entry.
constexpr uint16_t kOrientationTag = 0x0112;
constexpr uint16_t kTypeShort = 3;
constexpr size_t kEntryBytes = 12;

class TiffBytes {
 public:
  TiffBytes(const uint8_t* data, size_t size, bool bigEndian)
      : data_(data), size_(size), bigEndian_(bigEndian) {}

  // This never computes offset + count, so a huge offset cannot wrap around. For example, with
  // size 10, offset 8 and count 4, the test 4 <= 2 fails.
  bool Has(size_t offset, size_t count) const { return offset <= size_ && count <= size_ - offset; }
  uint16_t U16(size_t offset) const {
    const uint8_t* p = data_ + offset;
    return bigEndian_ ? static_cast<uint16_t>(p[0] << 8 | p[1])
                      : static_cast<uint16_t>(p[1] << 8 | p[0]);
  }
  uint32_t U32(size_t offset) const {
    const uint8_t* p = data_ + offset;
    return bigEndian_ ? uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3]
                      : uint32_t{p[3]} << 24 | uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0];
  }

 private:
  const uint8_t* data_;
  size_t size_;
  bool bigEndian_;
};

}  // namespace

int ReadExifOrientation(const uint8_t* payload, size_t size) {
  static constexpr uint8_t kExifHeader[6] = {'E', 'x', 'i', 'f', 0, 0};
  // The 6 header bytes plus 8 more cover the byte-order mark, the 42 and the IFD offset that are
  // read below without a Has check.
  if (payload == nullptr || size < sizeof kExifHeader + 8 ||
      std::memcmp(payload, kExifHeader, sizeof kExifHeader) != 0) {
    return 0;
  }
  const uint8_t* tiff = payload + sizeof kExifHeader;
  const size_t tiffSize = size - sizeof kExifHeader;

  bool bigEndian;
  if (tiff[0] == 'I' && tiff[1] == 'I') {
    bigEndian = false;
  } else if (tiff[0] == 'M' && tiff[1] == 'M') {
    bigEndian = true;
  } else {
    return 0;
  }
  const TiffBytes bytes(tiff, tiffSize, bigEndian);
  // The value 42 marks a TIFF header in either byte order.
  if (bytes.U16(2) != 42) return 0;

  // Offsets are counted from the start of the TIFF header.
  const uint32_t ifd = bytes.U32(4);
  if (!bytes.Has(ifd, 2)) return 0;
  const uint16_t entries = bytes.U16(ifd);
  for (uint32_t i = 0; i < entries; ++i) {
    // The entry offset is computed in size_t, so a large IFD offset plus i × 12 is still caught by
    // Has.
    const size_t entry = ifd + 2 + size_t{i} * kEntryBytes;
    if (!bytes.Has(entry, kEntryBytes)) return 0;
    if (bytes.U16(entry) != kOrientationTag) continue;
    // A wrong value type or a zero count ends the search with 0 rather than going on to later
    // entries.
    if (bytes.U16(entry + 2) != kTypeShort || bytes.U32(entry + 4) < 1) return 0;
    const uint16_t value = bytes.U16(entry + 8);  // a short sits in the first value bytes
    // Values outside 1..8 count as no orientation.
    return value >= 1 && value <= 8 ? value : 0;
  }
  // Only the first IFD is searched; the tag was not found in it.
  return 0;
}

}  // namespace velmora::formats::jpeg
