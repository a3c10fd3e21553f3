// PNG.pio: the library's only export hands out its one-module table.
#include "plugins/formats/png/png_module.h"

namespace {

velmora::formats::png::PngModule module;
velmora::formats::FormatLibrary<velmora::formats::png::PngModule> library(module);

}  // namespace

VELMORA_PLUGIN_ENTRY_POINT { return &library; }
