// TGA.pio: the library's only export.
#include "plugins/formats/picture_codec/picture_library.h"
#include "plugins/formats/tga/tga_module.h"

VELMORA_PLUGIN_ENTRY_POINT {
  static velmora::codec::PictureLibrary<velmora::tga::TgaModule> library;
  return &library;
}
