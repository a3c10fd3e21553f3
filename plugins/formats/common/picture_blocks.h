// Making the pictures a reader returns: a new block through the raster services, or the
// caller's target re-initialised to the new size. Also a holder that frees a picture on
// every early return.
#pragma once

#include <cstdint>
#include <memory>

#include "host/abi/dib_image.h"
#include "host/abi/raster_services.h"

namespace velmora::formats {

// A new picture, or `target` with its header set to width x height (the caller promises
// room). Null when the size is not allowed or the raster services fail.
DibImage* NewOrTarget32(RasterServices& raster, DibImage* target, int32_t width, int32_t height);
Image24* NewOrTarget24(RasterServices& raster, Image24* target, int32_t width, int32_t height);

// Frees a picture this reader made (never the caller's target) unless released.
template <typename Picture>
class PictureHolder {
 public:
  PictureHolder(RasterServices& raster, Picture* picture, bool owned)
      : raster_(raster), picture_(picture), owned_(owned) {}
  ~PictureHolder() {
    if (picture_ != nullptr && owned_) Free(picture_);
  }
  PictureHolder(const PictureHolder&) = delete;
  PictureHolder& operator=(const PictureHolder&) = delete;

  Picture* get() const { return picture_; }
  Picture* release() {
    Picture* p = picture_;
    picture_ = nullptr;
    return p;
  }

 private:
  void Free(DibImage* image) { raster_.FreeImage32(image); }
  void Free(Image24* image) { raster_.FreeImage24(image); }

  RasterServices& raster_;
  Picture* picture_;
  bool owned_;
};

}  // namespace velmora::formats
