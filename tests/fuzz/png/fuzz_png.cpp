// libFuzzer target over the PNG reader: every colour type, depth, interlacing and
// transparency chunk. The input's first byte picks the byte order; the rest is the file.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "plugins/formats/png/png_decoder.h"
#include "tests/fuzz/fuzz_input_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace velmora::formats;
  if (size < 1) return 0;
  const velmora::fuzzing::FuzzInputFile file("png", "png", data + 1, size - 1);
  if (!file.written()) return 0;
  png::PngDecoder decoder;
  if (!decoder.Open(file.path())) return 0;
  // Larger claimed sizes are legal but would only measure the allocator.
  if (int64_t{decoder.width()} * decoder.height() > (int64_t{1} << 20)) return 0;
  RasterView raster;
  raster.width = decoder.width();
  raster.height = decoder.height();
  raster.stride = int64_t{raster.width} * 4;
  std::vector<uint8_t> pixels(static_cast<size_t>(raster.stride) * raster.height);
  raster.bits = pixels.data();
  decoder.Decode(raster, (data[0] & 1) ? PixelLayout::kRgba : PixelLayout::kBgra);
  return 0;
}
