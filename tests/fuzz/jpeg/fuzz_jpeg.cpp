// libFuzzer target over the JPEG reader: header, Exif orientation, and the pixels at
// full size or DCT-scaled. The input's first byte picks the pixel layout and whether
// (and how far) the picture is read reduced, as thumbnails are; the rest is the file.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "plugins/formats/jpeg/jpeg_decoder.h"
#include "tests/fuzz/fuzz_input_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace velmora::formats;
  if (size < 1) return 0;
  const velmora::fuzzing::FuzzInputFile file("jpeg", "jpg", data + 1, size - 1);
  if (!file.written()) return 0;
  jpeg::JpegDecoder decoder;
  if (!decoder.Open(file.path())) return 0;
  // Larger claimed sizes are legal but would only measure the allocator.
  if (int64_t{decoder.uprightWidth()} * decoder.uprightHeight() > (int64_t{1} << 20)) return 0;
  const int reduce = (data[0] >> 2) & 3;
  if (reduce > 0 && !decoder.PrepareReducedDecode(
                        std::max(1, decoder.uprightWidth() >> (2 * reduce)),
                        std::max(1, decoder.uprightHeight() >> (2 * reduce)))) {
    return 0;
  }
  const auto layout = static_cast<PixelLayout>(data[0] & 3);
  RasterView raster;
  raster.width = decoder.outputWidth();
  raster.height = decoder.outputHeight();
  raster.pixelBytes = PixelBytes(layout);
  raster.stride = (int64_t{raster.width} * raster.pixelBytes + 3) & ~int64_t{3};
  std::vector<uint8_t> pixels(static_cast<size_t>(raster.stride) * raster.height);
  raster.bits = pixels.data();
  decoder.Decode(raster, layout);
  return 0;
}
