// What every format module of these libraries shares: the raster services it makes
// pictures with, handed over when its library is initialised (or directly by a test),
// and the information record of a still picture.
#pragma once

#include <atomic>

#include "host/abi/image_info.h"
#include "host/abi/raster_services.h"
#include "plugins/common/module_defaults.h"
#include "plugins/common/single_module_library.h"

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

// The library of one format module: hands the raster services to the module once the
// host has initialised it.
template <typename Module>
class FormatLibrary : public plugin::SingleModuleLibrary {
 public:
  explicit FormatLibrary(Module& module)
      : SingleModuleLibrary(kModuleKindFileFormat, static_cast<ModuleTable*>(&module)),
        module_(module) {}

  int32_t Initialize(HostServiceTable* host, void* libraryHandle) override {
    const int32_t result = SingleModuleLibrary::Initialize(host, libraryHandle);
    module_.AttachRasterServices(context().raster);
    return result;
  }

 private:
  Module& module_;
};

}  // namespace velmora::formats
