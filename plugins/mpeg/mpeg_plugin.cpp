// Entry point of System/Mpeg.pio.
#include "host/abi/library_table.h"
#include "plugins/common/single_module_library.h"
#include "plugins/mpeg/mpeg_module.h"

namespace {

// The module is declared before the table, so it is constructed before the table stores its
// address.
struct MpegLibrary {
  velmora::mpeg::MpegModule module;
  velmora::plugin::SingleModuleLibrary table{velmora::kModuleKindFileFormat, &module};
  MpegLibrary() { module.SetContext(&table.context()); }
};

}  // namespace

// Built once, on the first call; every later call returns the same table.
VELMORA_PLUGIN_ENTRY_POINT {
  static MpegLibrary library;
  return &library.table;
}
