// Entry point of System/Mpeg.pio.
#include "host/abi/library_table.h"
#include "plugins/common/single_module_library.h"
#include "plugins/mpeg/mpeg_module.h"

// A function-local static library, built on the first call and returned on every call.
VELMORA_PLUGIN_ENTRY_POINT {
  static velmora::plugin::FormatLibrary<velmora::formats::mpeg::MpegModule> library;
  return &library;
}
