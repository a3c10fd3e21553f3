// Windows icon files (".ico") read directly: the directory of entries and one entry's
// bitmap decoded to 32-bit pixels. Every offset and size the file claims is checked
// against the file's length before it is read, so a lying directory is refused cleanly.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "host/abi/dib_image.h"
#include "host/abi/raster_services.h"

namespace velmora::imaging::watermark {

// Random access to the bytes of an icon file.
class IconBytes {
 public:
  virtual ~IconBytes() = default;
  virtual uint64_t Size() const = 0;
  // Reads exactly `count` bytes at `offset`; false when they are not all there.
  virtual bool Read(uint64_t offset, void* out, size_t count) = 0;
};

// An icon already in memory (tests, fuzzing).
std::unique_ptr<IconBytes> IconBytesInMemory(std::span<const uint8_t> bytes);
// An icon file; null when it cannot be opened for reading.
std::unique_ptr<IconBytes> OpenIconFile(const std::string& path);

struct IconDirectoryEntry {
  uint8_t width = 0;  // 0 is the format's way of writing 256
  uint8_t height = 0;
  uint8_t colourCount = 0;
  uint16_t planes = 0;
  uint16_t bitCount = 0;
  uint32_t dataSize = 0;
  uint32_t dataOffset = 0;
};

// The directory; none when the header or the directory is cut short. An empty list
// means the header counts no entries.
std::optional<std::vector<IconDirectoryEntry>> ReadIconDirectory(IconBytes& bytes);

// One decoded entry, bottom row first, pixels as blue, green, red, alpha.
struct IconPicture {
  int32_t width = 0;
  int32_t height = 0;
  int32_t bitCount = 0;  // from the entry's bitmap header, or its PNG picture's depth
  std::vector<uint32_t> pixels;
  // Whether the pixels are the entry's own; when not, they are the grey fill and
  // `problem` says why.
  bool decoded = false;
  std::string problem;
};

// An entry that holds a PNG picture (the usual form of 256-pixel entries): its size
// and depth from the PNG header (32 with alpha, else the stored bits). None for a
// bitmap entry or a PNG header that cannot be read.
struct PngEntryFacts {
  int32_t width = 0;
  int32_t height = 0;
  int32_t bitCount = 0;
};
std::optional<PngEntryFacts> ReadPngEntryFacts(IconBytes& bytes, const IconDirectoryEntry& entry);

// The pixel every icon picture starts from (and keeps for bit counts it cannot decode).
inline constexpr uint32_t kIconBackground = 0xFFE2E2E2;

// Entry `index` (entry 0 when the index is out of range). 1, 4 and 8 bits look up the
// palette and 24 bits are direct; all three take their transparency from the AND
// mask. 32 bits carry their own alpha. None when the entry is 256 wide or high, or its
// bitmap header, palette or bitmaps run past the end of the file.
//
// The logo reads entries as bitmaps only (a PNG entry keeps the grey fill). With
// `readPng`, as the file commands read icons, an entry holding a PNG picture is decoded
// at the PNG's own size whatever the directory's size bytes say.
std::optional<IconPicture> DecodeIconEntry(IconBytes& bytes, int32_t index, bool readPng = false);

// The entry to preselect: the largest width and height, highest bit count, first on
// ties; 0 for an unreadable file, -1 for one without entries.
int32_t PickIconEntry(IconBytes& bytes);
int32_t PickIconEntry(const std::string& path);

// Entry `index` of the icon file at `path` as a new picture, or null.
DibImage* ReadIconImage(RasterServices* raster, const std::string& path, int32_t index);

}  // namespace velmora::imaging::watermark
