// PNG.pio: the library's only export hands out its one-module table.
#include "plugins/common/single_module_library.h"
#include "plugins/formats/png/png_module.h"

VELMORA_PLUGIN_ENTRY_POINT {
  static velmora::plugin::FormatLibrary<velmora::formats::png::PngModule> library;
  return &library;
}
