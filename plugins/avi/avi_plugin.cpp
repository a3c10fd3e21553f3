// Entry point of System/AVI.pio.
#include "host/abi/library_table.h"
#include "plugins/avi/avi_module.h"
#include "plugins/common/single_module_library.h"

namespace {

struct AviLibrary {
  velmora::avi::AviModule module;
  velmora::plugin::SingleModuleLibrary table{velmora::kModuleKindFileFormat, &module};
  AviLibrary() { module.SetContext(&table.context()); }
};

}  // namespace

VELMORA_PLUGIN_ENTRY_POINT {
  static AviLibrary library;
  return &library.table;
}
