// Decodes the first page of a TIFF file through libtiff's RGBA interface, so every
// photometric kind, compression and depth libtiff knows comes out as 8-bit pixels with
// alpha, upright as the file's orientation tag says.
#pragma once

#include <tiffio.h>

#include <cstdint>
#include <vector>

#include "plugins/formats/common/oriented_raster.h"
#include "plugins/formats/common/pixel_layout.h"

namespace velmora::formats::tiff {

class TiffDecoder {
 public:
  TiffDecoder() = default;
  ~TiffDecoder();
  TiffDecoder(const TiffDecoder&) = delete;
  TiffDecoder& operator=(const TiffDecoder&) = delete;

  // Opens the file and prepares its first page. False when libtiff cannot decode it or
  // it claims a size beyond the pixel limit.
  bool Open(const char* path);

  // The page's size as it is to be seen (after the orientation).
  int32_t width() const;
  int32_t height() const;
  // 32 with alpha; otherwise the sample depth of grey and palette pages, 24 for colour.
  int32_t bitsPerPixel() const;

  // Decodes into a 32-bit raster of exactly width() x height() (kBgra or kRgba).
  bool Decode(const RasterView& raster, PixelLayout layout);

 private:
  bool DecodePixels(const RasterView& raster, PixelLayout layout);
  bool DecodeTurned(const RasterView& raster, PixelLayout layout);
  // Whether the page is RGB with unassociated alpha in contiguous 8- or 16-bit strips,
  // which DecodeUnassociated reads without libtiff's premultiplying.
  bool IsPlainUnassociated() const;
  bool DecodeUnassociated(const RasterView& raster, PixelLayout layout);

  TIFF* tiff_ = nullptr;
  TIFFRGBAImage image_{};
  bool begun_ = false;
  std::vector<uint8_t> icc_;  // the page's colour profile, if any
};

}  // namespace velmora::formats::tiff
