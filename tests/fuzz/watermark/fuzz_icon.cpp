// Icon files as logo pictures: the directory, the choice of an entry and its decoding.
#include <cstddef>
#include <cstdint>

#include "imaging/watermark/icon_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto bytes = velmora::imaging::watermark::IconBytesInMemory({data, size});
  const int32_t picked = velmora::imaging::watermark::PickIconEntry(*bytes);
  for (int32_t index : {0, 1, picked}) {
    const auto picture = velmora::imaging::watermark::DecodeIconEntry(*bytes, index);
    if (picture && picture->pixels.size() !=
                       static_cast<size_t>(picture->width) * static_cast<size_t>(picture->height)) {
      __builtin_trap();
    }
  }
  return 0;
}
