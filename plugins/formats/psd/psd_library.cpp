// PSD.pio: the library's only export.
#include "plugins/common/single_module_library.h"
#include "plugins/formats/psd/psd_module.h"

VELMORA_PLUGIN_ENTRY_POINT {
  static velmora::plugin::FormatLibrary<velmora::formats::psd::PsdModule> library;
  return &library;
}
