// Decodes the first page of a TIFF file as 8-bit pixels with alpha, upright as the file's
// orientation tag says. libtiff's RGBA interface takes the common layouts (and YCbCr);
// Lab pages and the sample layouts it refuses (any depth from 1 to 16 bits, 32-bit
// integers, floating point, 16-bit ink) are read as stored and converted here, Lab
// through the colour engine.
#pragma once

#include <tiffio.h>

#include <cstdint>
#include <string>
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
  // it claims a size beyond the pixel limit; reason() then names a layout we refuse.
  bool Open(const char* path);
  const std::string& reason() const { return reason_; }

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
  // The page's layout as stored, for the samples path; empty when it can be read, else
  // why not.
  std::string ReadLayout();
  bool DecodeSamples(const RasterView& raster, PixelLayout layout);

  TIFF* tiff_ = nullptr;
  std::string reason_;
  bool samples_ = false;  // read by DecodeSamples, not the RGBA interface
  uint32_t storedWidth_ = 0;
  uint32_t storedHeight_ = 0;
  int orientation_ = 1;
  uint16_t photometric_ = 0;
  uint16_t bits_ = 0;
  uint16_t format_ = SAMPLEFORMAT_UINT;
  uint16_t samplesPerPixel_ = 1;
  uint16_t colourSamples_ = 1;
  uint16_t planar_ = PLANARCONFIG_CONTIG;
  uint16_t alpha_ = 0;  // EXTRASAMPLE_ASSOCALPHA or _UNASSALPHA; 0 without
  double minSample_ = 0;
  double maxSample_ = 1;
  TIFFRGBAImage image_{};
  bool begun_ = false;
  std::vector<uint8_t> icc_;  // the page's colour profile, if any
};

}  // namespace velmora::formats::tiff
