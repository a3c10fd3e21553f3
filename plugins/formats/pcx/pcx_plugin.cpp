// PCX.pio: the library's only export.
#include "plugins/formats/pcx/pcx_module.h"
#include "plugins/formats/picture_codec/picture_library.h"

VELMORA_PLUGIN_ENTRY_POINT {
  static velmora::codec::PictureLibrary<velmora::pcx::PcxModule> library;
  return &library;
}
