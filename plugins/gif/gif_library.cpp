// The GIF.pio library: one file-format module, which takes the raster services the
// host hands over at initialisation.
#include "host/abi/library_table.h"
#include "plugins/common/single_module_library.h"
#include "plugins/gif/gif_module.h"

VELMORA_PLUGIN_ENTRY_POINT {
  static velmora::plugin::FormatLibrary<velmora::formats::gif::GifModule> library;
  return &library;
}
