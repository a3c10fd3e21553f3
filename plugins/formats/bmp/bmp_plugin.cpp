// BMP.pio: the library's only export.
#include "plugins/formats/bmp/bmp_module.h"
#include "plugins/formats/picture_codec/picture_library.h"

VELMORA_PLUGIN_ENTRY_POINT {
  static velmora::codec::PictureLibrary<velmora::bmp::BmpModule> library;
  return &library;
}
