// Walks a GIF file's structure up to its first image: header, logical screen, global
// colour table, skipped extensions, image descriptor, local colour table and the LZW
// minimum code size. What follows is the image's compressed data.
#pragma once

#include <array>
#include <cstdint>

#include "plugins/gif/byte_source.h"
#include "plugins/gif/gif_status.h"

namespace velmora::formats::gif {

// Images wider or taller than this are refused before anything is allocated.
inline constexpr int32_t kMaxSide = 25000;
// The LZW minimum code sizes a GIF may carry.
inline constexpr int kMinCodeSize = 2;
inline constexpr int kMaxCodeSize = 8;

struct FirstImage {
  // 256 red, green, blue entries; a local table is read over the global one, and
  // entries past the file's table stay black.
  std::array<uint8_t, 768> colourTable{};
  int32_t width = 0;
  int32_t height = 0;
  bool interlaced = false;
  uint8_t descriptorFlags = 0;  // packed byte of the image descriptor
  uint8_t minimumCodeSize = 0;
  // Entries the file's tables filled (the larger of the global and the local table).
  int32_t tableEntries = 0;
};

// Reads through the image descriptor: enough to know the picture's size.
Status ScanToImageDescriptor(ByteSource& source, FirstImage* image);

// Continues after ScanToImageDescriptor with the local colour table and the minimum
// code size, leaving the source at the first data sub-block.
Status ReadImagePreamble(ByteSource& source, FirstImage* image);

// The number of images in the file (an animation's frames), walking every block from the
// start without decoding anything; 0 when the file has no readable first image. Images
// after damage are not counted.
int32_t CountImages(ByteSource& source);

}  // namespace velmora::formats::gif
