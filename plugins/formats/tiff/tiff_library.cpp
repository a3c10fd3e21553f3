// TIFF.pio: the library's only export hands out its one-module table.
#include "plugins/formats/tiff/tiff_module.h"

namespace {

velmora::formats::tiff::TiffModule module;
velmora::formats::FormatLibrary<velmora::formats::tiff::TiffModule> library(module);

}  // namespace

VELMORA_PLUGIN_ENTRY_POINT { return &library; }
