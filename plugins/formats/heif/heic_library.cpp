// HEIC.pio: the library's only export hands out its one-module table.
#include "plugins/formats/heif/heif_module.h"

namespace {

velmora::formats::heif::HeicModule module;
velmora::formats::FormatLibrary<velmora::formats::heif::HeicModule> library(module);

}  // namespace

VELMORA_PLUGIN_ENTRY_POINT { return &library; }
