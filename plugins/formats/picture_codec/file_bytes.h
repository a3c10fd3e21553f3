// Whole-file and file-prefix reads for the decoders, which work on bytes in memory
// through a ByteCursor.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace velmora::formats::picture_codec {

// The largest file a reader loads: room for the biggest allowed picture at eight bytes
// a pixel (16-bit RGBA planes) plus headers.
inline constexpr uint64_t kMaxFileBytes = (uint64_t{8} << 28) + (uint64_t{64} << 20);

// The whole file, or nothing when it cannot be opened, is not a regular file, is
// larger than kMaxFileBytes or cannot be read completely.
std::optional<std::vector<uint8_t>> ReadFileBytes(const char* path);

// At most `limit` bytes from the start of the file, with the file's full size.
struct FilePrefix {
  std::vector<uint8_t> bytes;
  uint64_t fileSize = 0;
};
std::optional<FilePrefix> ReadFilePrefix(const char* path, size_t limit);

}  // namespace velmora::formats::picture_codec
