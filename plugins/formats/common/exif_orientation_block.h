// The orientation tag of an Exif block as WebP (its EXIF chunk), PNG (eXIf) and HEIF
// files carry it: the TIFF structure itself, sometimes behind the "Exif\0\0" marker of
// JPEG's APP1 segment. Read defensively: the block comes from the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace velmora::formats {

// 1 to 8, or 0 when the block is damaged or has no valid orientation.
inline int ReadExifBlockOrientation(const uint8_t* block, size_t size) {
  if (block == nullptr) return 0;
  if (size >= 6 && std::memcmp(block, "Exif\0\0", 6) == 0) block += 6, size -= 6;
  if (size < 8) return 0;
  const bool big = block[0] == 'M' && block[1] == 'M';
  if (!big && !(block[0] == 'I' && block[1] == 'I')) return 0;
  const auto u16 = [&](size_t at) -> uint32_t {
    return big ? (block[at] << 8 | block[at + 1]) : (block[at + 1] << 8 | block[at]);
  };
  const auto u32 = [&](size_t at) -> uint32_t {
    return big ? (u16(at) << 16 | u16(at + 2)) : (u16(at + 2) << 16 | u16(at));
  };
  if (u16(2) != 42) return 0;
  const uint32_t ifd = u32(4);
  if (ifd > size || size - ifd < 2) return 0;
  const uint32_t entries = u16(ifd);
  for (uint32_t i = 0; i < entries; ++i) {
    const size_t entry = size_t{ifd} + 2 + size_t{i} * 12;
    if (entry > size || size - entry < 12) return 0;
    if (u16(entry) != 0x0112) continue;
    if (u16(entry + 2) != 3 || u32(entry + 4) < 1) return 0;  // one SHORT
    const uint32_t value = u16(entry + 8);
    return value >= 1 && value <= 8 ? static_cast<int>(value) : 0;
  }
  return 0;
}

}  // namespace velmora::formats
