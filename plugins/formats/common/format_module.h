// What every format module of these libraries shares: the raster services it makes
// pictures with, handed over when its library is initialised (or directly by a test),
// and the information record of a still picture.
#pragma once

#include <atomic>

#include "host/abi/image_info.h"
#include "host/abi/raster_services.h"
#include "plugins/common/module_defaults.h"

namespace velmora::formats {

class FormatModule : public plugin::ModuleDefaults {
 public:
  void AttachRasterServices(RasterServices* raster) { raster_.store(raster); }
  RasterServices* raster() const { return raster_.load(); }

 protected:
  ~FormatModule() = default;

 private:
  std::atomic<RasterServices*> raster_{nullptr};
};

// Fills every field of a still picture's information record.
inline void FillStillImageInfo(ImageInfo& info, int32_t width, int32_t height, int32_t bits) {
  info.width = width;
  info.height = height;
  info.bitsPerPixel = bits;
  info.isVideo = 0;
  info.frameCount = 1;
  info.framesPerSecond = 25.0f;
  info.reserved1024 = 1024;
  info.reserved1 = 0;
  info.reserved2 = 0;
}

}  // namespace velmora::formats
