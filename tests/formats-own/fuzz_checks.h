// What every picture-reader fuzzer checks: a decoded picture has the size and the
// alpha the header probe announced. Large claimed sizes are legal but would only
// measure the allocator, so they are skipped.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <span>

#include "plugins/formats/picture_codec/picture.h"
#include "plugins/formats/picture_codec/picture_module.h"

namespace velmora::fuzzing {

inline constexpr int64_t kMaxFuzzPixels = int64_t{1} << 20;

// Decodes `file` when its probe accepts it at a fuzzable size; aborts on a picture
// that disagrees with its probe. Returns whether a picture came out.
template <typename Probe, typename Decode>
bool DecodeChecked(std::span<const uint8_t> file, Probe probe, Decode decode,
                   formats::picture_codec::Picture& picture) {
  const std::optional<formats::picture_codec::PictureFacts> facts = probe(file);
  if (!facts || int64_t{facts->width} * facts->height > kMaxFuzzPixels) return false;
  if (!decode(file, picture)) return false;
  if (picture.width != facts->width || picture.height != facts->height ||
      picture.pixels.size() != static_cast<size_t>(picture.width) * picture.height ||
      picture.hasAlpha != (facts->bitsPerPixel == 32)) {
    std::abort();
  }
  return true;
}

}  // namespace velmora::fuzzing
