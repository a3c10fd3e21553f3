// libFuzzer target over the WebP reader: still (lossy, lossless, alpha, profiles) and
// animated files. The input's first byte picks the byte order (bit 0) and a decode at
// half size (bit 1, which scales while decoding for still pictures); the rest is the file.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "plugins/formats/webp/webp_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace velmora::formats;
  if (size < 1) return 0;
  webp::WebpDecoder decoder;
  if (!decoder.OpenBytes(data + 1, size - 1)) return 0;
  // Larger claimed sizes are legal but would only measure the allocator.
  if (int64_t{decoder.width()} * decoder.height() > (int64_t{1} << 20)) return 0;
  RasterView raster;
  raster.width = decoder.width();
  raster.height = decoder.height();
  if ((data[0] & 2) != 0) {
    const int32_t w = std::max(1, raster.width / 2);
    const int32_t h = std::max(1, raster.height / 2);
    if (decoder.CanDecodeAt(w, h)) {
      raster.width = w;
      raster.height = h;
    }
  }
  raster.stride = int64_t{raster.width} * 4;
  std::vector<uint8_t> pixels(static_cast<size_t>(raster.stride) * raster.height);
  raster.bits = pixels.data();
  decoder.Decode(raster, (data[0] & 1) ? PixelLayout::kRgba : PixelLayout::kBgra);
  return 0;
}
