// One HEIF file (HEVC coded HEIC or AV1 coded AVIF) opened with libheif: its primary
// picture's upright size, alpha and the number of pictures it holds, and the decoding of
// the primary picture or of a stored thumbnail into 8-bit pixels with alpha, in sRGB.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "host/abi/dib_image.h"
#include "host/abi/raster_services.h"
#include "plugins/formats/common/oriented_raster.h"
#include "plugins/formats/common/pixel_layout.h"

struct heif_context;
struct heif_image_handle;

namespace velmora::formats::heif {

// The side a reduction by a whole factor gives: partial blocks at the edges count.
inline int32_t ReducedSide(int32_t side, int32_t factor) { return (side + factor - 1) / factor; }

class HeifFile {
 public:
  HeifFile() = default;
  ~HeifFile();
  HeifFile(const HeifFile&) = delete;
  HeifFile& operator=(const HeifFile&) = delete;

  // Reads the file's structure (not its pixels). False when it is no HEIF file, is
  // damaged, or its primary picture claims a size beyond the pixel limit; reason() then
  // says why.
  bool Open(const char* path);
  // The same for bytes in memory; they must outlive this object.
  bool OpenBytes(const uint8_t* data, size_t size);

  // The primary picture as it is shown (turned, mirrored and cropped as the file says:
  // by its own transform properties, or else by its Exif orientation).
  int32_t width() const { return width_; }
  int32_t height() const { return height_; }
  bool hasAlpha() const { return hasAlpha_; }
  // The still pictures of the file, or the frames of its picture sequence when that has
  // more (the first frame is never decoded as such: the primary picture stands for it).
  int32_t frameCount() const { return frameCount_; }

  // Decodes the primary picture into a raster of exactly width() x height(), converted
  // to sRGB unless `convertColour` is false.
  bool Decode(const RasterView& raster, PixelLayout layout, bool convertColour = true);

  // A new picture of the smallest stored thumbnail that covers wanted width x height in
  // both sides and is shaped like the primary picture; null when there is none or it
  // does not decode. Its pixels are converted to sRGB unless `convertColour` is false (the
  // caller then calls ConvertToSrgb after reducing it).
  DibImage* DecodeCoveringThumbnail(RasterServices& raster, int32_t wantedWidth,
                                    int32_t wantedHeight, bool convertColour);

  // The primary picture reduced by a whole factor (each pixel the mean of a factor x
  // factor block), as a new picture of ReducedSide(width(), factor) x
  // ReducedSide(height(), factor), not yet converted to sRGB; null when it does not decode.
  // The full-size picture never exists as such, which saves its memory and its copy.
  DibImage* DecodeReduced(RasterServices& raster, int32_t factor);

  // Converts blue-first pixels in place from the primary picture's colour space to sRGB.
  void ConvertToSrgb(const RasterView& raster) const;

  // Why the last step failed: libheif's own message, or ours.
  const std::string& reason() const { return reason_; }

 private:
  bool ReadStructure();
  bool Fail(const std::string& reason);
  // `raster` has the upright size; the handle's picture is turned by exifOrientation_.
  bool DecodeHandle(heif_image_handle* handle, const RasterView& raster, PixelLayout layout,
                    bool convertColour, int32_t factor);

  std::vector<uint8_t> owned_;
  const uint8_t* data_ = nullptr;
  size_t size_ = 0;
  heif_context* context_ = nullptr;
  heif_image_handle* primary_ = nullptr;
  int32_t width_ = 0;  // upright
  int32_t height_ = 0;
  // The Exif orientation still to apply: 1 when the file has none, or has transform
  // properties of its own (libheif applies those, and they count once).
  int exifOrientation_ = 1;
  bool hasAlpha_ = false;
  int32_t frameCount_ = 0;
  // The primary picture's ICC profile, or one made from its nclx colour description.
  std::vector<uint8_t> icc_;
  std::string reason_;
};

}  // namespace velmora::formats::heif
