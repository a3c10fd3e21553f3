// The information and 32-bit read operations of a module whose decoder opens a file by
// path and knows its upright size and depth before decoding: Open(path), width(),
// height(), bitsPerPixel(), Decode(RasterView, PixelLayout).
#pragma once

#include <cstdint>

#include "host/abi/dib_image.h"
#include "host/abi/image_info.h"
#include "host/abi/raster_services.h"
#include "plugins/formats/common/format_module.h"
#include "plugins/formats/common/oriented_raster.h"
#include "plugins/formats/common/picture_blocks.h"
#include "plugins/formats/common/pixel_layout.h"

namespace velmora::formats {

template <typename Decoder>
int32_t DecoderImageInfo(const char* path, ImageInfo* info) {
  if (info == nullptr) return 1;
  Decoder decoder;
  if (!decoder.Open(path)) return 1;
  FillStillImageInfo(*info, decoder.width(), decoder.height(), decoder.bitsPerPixel());
  return 0;
}

// A new picture (or the caller's target) holding the decoded file; null with *err 1 on
// any failure, and a picture made here is freed again.
template <typename Decoder>
DibImage* DecoderReadImage32(RasterServices* services, const char* path, DibImage* target,
                             int32_t* err, int32_t rgbOrder) {
  DibImage* result = nullptr;
  if (services != nullptr) {
    Decoder decoder;
    if (decoder.Open(path)) {
      PictureHolder<DibImage> picture(
          *services, NewOrTarget32(*services, target, decoder.width(), decoder.height()),
          target == nullptr);
      if (picture.get() != nullptr && decoder.Decode(ViewOf(picture.get()), Layout32(rgbOrder))) {
        result = picture.release();
      }
    }
  }
  if (err != nullptr) *err = result != nullptr ? 0 : 1;
  return result;
}

}  // namespace velmora::formats
