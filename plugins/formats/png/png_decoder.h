// Decodes one PNG file with libpng: every colour type and bit depth, interlaced or not,
// transparency from an alpha channel or a tRNS chunk, always as 8-bit pixels with alpha.
//
// libpng reports errors by jumping back to the method that called it, which then
// returns false; those methods hold no C++ objects, and ~PngDecoder releases everything.
#pragma once

#include <png.h>

#include <cstdint>
#include <cstdio>
#include <vector>

#include "plugins/formats/common/oriented_raster.h"
#include "plugins/formats/common/pixel_layout.h"

namespace velmora::formats::png {

class PngDecoder {
 public:
  PngDecoder() = default;
  ~PngDecoder();
  PngDecoder(const PngDecoder&) = delete;
  PngDecoder& operator=(const PngDecoder&) = delete;

  // Opens the file and reads everything before the pixels. False when it is no PNG, is
  // damaged, or claims a size beyond the pixel limit.
  bool Open(const char* path);

  // The upright size: an eXIf orientation turns the stored picture.
  int32_t width() const { return SwapsSides(orientation_) ? height_ : width_; }
  int32_t height() const { return SwapsSides(orientation_) ? width_ : height_; }
  int orientation() const { return orientation_; }
  // 32 when the picture carries alpha (an alpha channel or tRNS); otherwise the stored
  // bits: the depth of a grey or palette picture, three times it for colour.
  int32_t bitsPerPixel() const { return bitsPerPixel_; }

  // Decodes into a 32-bit raster of exactly width() x height() (kBgra or kRgba), in sRGB,
  // upright.
  bool Decode(const RasterView& raster, PixelLayout layout);
  // The embedded colour profile (iCCP), empty without one. Decode applies it; a reader
  // of raw rows converts what it makes of them.
  const std::vector<uint8_t>& iccProfile() const { return icc_; }

  // Interlaced pictures arrive in seven passes, so their rows can't be handed out one
  // by one.
  bool interlaced() const { return interlaced_; }
  // Decodes a picture that is not interlaced one row at a time, handing each 32-bit
  // row (width() pixels, from the top) to `sink` and keeping only that row in memory.
  // Only for pictures stored upright (orientation() 1).
  using RowSink = void (*)(void* context, const uint8_t* row);
  bool DecodeRows(PixelLayout layout, RowSink sink, void* context);

 private:
  bool ReadHeader();
  bool ReadPixels(PixelLayout layout);
  bool PrepareTransforms(PixelLayout layout);
  bool ReadRowByRow(RowSink sink, void* context);
  bool DecodeStored(const RasterView& raster, PixelLayout layout);

  std::FILE* file_ = nullptr;
  png_structp png_ = nullptr;
  png_infop info_ = nullptr;
  int32_t width_ = 0;  // as stored
  int32_t height_ = 0;
  int orientation_ = 1;
  int32_t bitsPerPixel_ = 0;
  bool interlaced_ = false;
  std::vector<png_bytep> rows_;
  std::vector<uint8_t> icc_;
  std::vector<uint8_t> row_;
};

}  // namespace velmora::formats::png
