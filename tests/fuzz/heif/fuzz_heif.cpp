// libFuzzer target over the HEIF reader (HEIC and AVIF): the file's structure, its
// sequence boxes, the primary picture and the stored thumbnails. The input's first byte
// picks the byte order and the thumbnail size asked for; the rest is the file.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "host/abi/dib_image.h"
#include "plugins/formats/heif/heif_file.h"
#include "plugins/rasterkit/rasterkit.h"

// libheif 1.15's AV1 path leaves a 40-byte block of libdav1d's behind on some damaged
// streams; that is outside this code, and the leak check stays on for everything else.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdav1d.so\n"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace velmora::formats;
  if (size < 1) return 0;
  heif::HeifFile file;
  if (!file.OpenBytes(data + 1, size - 1)) return 0;
  // Larger claimed sizes are legal but would only measure the allocator.
  if (int64_t{file.width()} * file.height() > (int64_t{1} << 20)) return 0;
  RasterView raster;
  raster.width = file.width();
  raster.height = file.height();
  raster.stride = int64_t{raster.width} * 4;
  std::vector<uint8_t> pixels(static_cast<size_t>(raster.stride) * raster.height);
  raster.bits = pixels.data();
  file.Decode(raster, (data[0] & 1) ? PixelLayout::kRgba : PixelLayout::kBgra);

  velmora::RasterServices& services = *velmora::rasterkit::Services();
  const int32_t side = 1 + (data[0] >> 1);
  if (velmora::DibImage* thumbnail = file.DecodeCoveringThumbnail(services, side, side, true)) {
    services.FreeImage32(thumbnail);
  }
  return 0;
}
