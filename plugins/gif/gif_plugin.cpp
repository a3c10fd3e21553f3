// The GIF.pio library: one file-format module, which takes the raster services the
// host hands over at initialisation.
#include "host/abi/library_table.h"
#include "plugins/common/single_module_library.h"
#include "plugins/gif/gif_module.h"

namespace velmora::gif {
namespace {

class GifLibrary final : public plugin::SingleModuleLibrary {
 public:
  explicit GifLibrary(GifModule* module)
      : SingleModuleLibrary(kModuleKindFileFormat, static_cast<ModuleTable*>(module)),
        module_(module) {}

  int32_t Initialize(HostServiceTable* host, void* libraryHandle) override {
    const int32_t result = SingleModuleLibrary::Initialize(host, libraryHandle);
    module_->SetRasterServices(context().raster);
    return result;
  }

 private:
  GifModule* module_;
};

GifModule& Module() {
  static GifModule module;
  return module;
}

GifLibrary& Library() {
  static GifLibrary library(&Module());
  return library;
}

}  // namespace
}  // namespace velmora::gif

VELMORA_PLUGIN_ENTRY_POINT { return &velmora::gif::Library(); }
