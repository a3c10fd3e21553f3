// The library table of a format library with one PictureModule: the module gets the
// raster services the host handed over at initialisation.
#pragma once

#include "plugins/common/single_module_library.h"

namespace velmora::codec {

template <typename Module>
class PictureLibrary : public plugin::SingleModuleLibrary {
 public:
  PictureLibrary() : SingleModuleLibrary(kModuleKindFileFormat, &module_) {}

  int32_t Initialize(HostServiceTable* host, void* libraryHandle) override {
    const int32_t result = SingleModuleLibrary::Initialize(host, libraryHandle);
    module_.SetRasterServices(context().raster);
    return result;
  }

 private:
  Module module_;
};

}  // namespace velmora::codec
