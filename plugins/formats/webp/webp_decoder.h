// Decodes WebP files with libwebp: simple and extended still pictures (lossy, lossless,
// with or without alpha) and animations, of which the first frame is the picture.
// The whole file is held in memory; nothing the size of the picture is allocated
// before the claimed size has passed the pixel limit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "plugins/formats/common/oriented_raster.h"
#include "plugins/formats/common/pixel_layout.h"

namespace velmora::formats::webp {

class WebpDecoder {
 public:
  // Reads the file (or takes the bytes) and everything before the pixels: size, alpha,
  // frame count and any embedded colour profile. False when it is no complete WebP
  // file or claims a size beyond the pixel limit.
  bool Open(const char* path);
  bool OpenBytes(const uint8_t* data, size_t size);

  // The upright size: the file's EXIF orientation turns the stored picture.
  int32_t width() const { return SwapsSides(orientation_) ? height_ : width_; }
  int32_t height() const { return SwapsSides(orientation_) ? width_ : height_; }
  int orientation() const { return orientation_; }
  int32_t bitsPerPixel() const { return hasAlpha_ ? 32 : 24; }
  int32_t frameCount() const { return frameCount_; }
  bool animated() const { return animated_; }
  const std::vector<uint8_t>& iccProfile() const { return icc_; }

  // Whether Decode can make width x height directly: libwebp scales still pictures
  // down while decoding; animations and enlargements are decoded at full size.
  bool CanDecodeAt(int32_t width, int32_t height) const;

  // Decodes the first frame into a 32-bit raster of width() x height(), or of a size
  // CanDecodeAt accepted, upright, and converts it to sRGB when the file carries a
  // profile.
  bool Decode(const RasterView& raster, PixelLayout layout) const;

 private:
  bool Parse();
  bool CanDecodeStoredAt(int32_t width, int32_t height) const;
  bool DecodeStored(const RasterView& raster, PixelLayout layout) const;
  bool DecodeStill(const RasterView& raster) const;
  bool DecodeFirstFrame(const RasterView& raster) const;

  std::vector<uint8_t> bytes_;
  int32_t width_ = 0;  // as stored
  int32_t height_ = 0;
  int orientation_ = 1;
  bool hasAlpha_ = false;
  bool animated_ = false;
  int32_t frameCount_ = 0;
  std::vector<uint8_t> icc_;
};

}  // namespace velmora::formats::webp
