// BMP.pio: the library's only export.
#include "plugins/common/single_module_library.h"
#include "plugins/formats/bmp/bmp_module.h"

VELMORA_PLUGIN_ENTRY_POINT {
  static velmora::plugin::FormatLibrary<velmora::formats::bmp::BmpModule> library;
  return &library;
}
