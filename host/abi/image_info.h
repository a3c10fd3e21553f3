// What a file-format module reports about a file without decoding it all.
#pragma once

#include <cstdint>

namespace velmora {

struct ImageInfo {
  int32_t width = 0;
  int32_t height = 0;
  int32_t bitsPerPixel = 0;  // 8 for GIF, 32 when the picture carries alpha, 0 for video
  int32_t isVideo = 0;
  int32_t frameCount = 0;        // 1 for a still picture
  float framesPerSecond = 0.0f;  // 25.0 for still pictures of the GIF module
  int32_t reserved1024 = 0;      // every module sets 1024; nobody reads it
  int32_t reserved1 = 0;
  int32_t reserved2 = 0;
};
static_assert(sizeof(ImageInfo) == 36);

}  // namespace velmora
