// JPEG.pio: the library's only export hands out its one-module table.
#include "plugins/common/single_module_library.h"
#include "plugins/formats/jpeg/jpeg_module.h"

VELMORA_PLUGIN_ENTRY_POINT {
  static velmora::plugin::FormatLibrary<velmora::formats::jpeg::JpegModule> library;
  return &library;
}
