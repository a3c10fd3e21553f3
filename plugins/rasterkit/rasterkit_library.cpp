// The plug-in wrapper: one module of kind 2, the raster service table, handed to the host
// at Initialize before the library asks the host for anything.
#include "host/abi/host_service_table.h"
#include "host/abi/library_table.h"
#include "plugins/common/single_module_library.h"
#include "plugins/rasterkit/rasterkit.h"

namespace velmora::rasterkit {
namespace {

class RasterkitLibrary final : public plugin::SingleModuleLibrary {
 public:
  RasterkitLibrary() : SingleModuleLibrary(kModuleKindRasterServices, Services()) {}

 protected:
  void BeforeHostQueries(HostServiceTable* host) override { host->SetRasterServices(Services()); }
};

}  // namespace
}  // namespace velmora::rasterkit

VELMORA_PLUGIN_ENTRY_POINT {
  static velmora::rasterkit::RasterkitLibrary library;
  return &library;
}
