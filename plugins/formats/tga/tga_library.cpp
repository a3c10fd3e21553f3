// TGA.pio: the library's only export.
#include "plugins/common/single_module_library.h"
#include "plugins/formats/tga/tga_module.h"

VELMORA_PLUGIN_ENTRY_POINT {
  static velmora::plugin::FormatLibrary<velmora::formats::tga::TgaModule> library;
  return &library;
}
