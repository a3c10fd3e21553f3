// PSD.pio: the library's only export.
#include "plugins/formats/picture_codec/picture_library.h"
#include "plugins/formats/psd/psd_module.h"

VELMORA_PLUGIN_ENTRY_POINT {
  static velmora::codec::PictureLibrary<velmora::psd::PsdModule> library;
  return &library;
}
