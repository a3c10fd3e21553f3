// AVIF.pio: the library's only export hands out its one-module table.
#include "plugins/formats/heif/heif_module.h"

namespace {

velmora::formats::heif::AvifModule module;
velmora::formats::FormatLibrary<velmora::formats::heif::AvifModule> library(module);

}  // namespace

VELMORA_PLUGIN_ENTRY_POINT { return &library; }
