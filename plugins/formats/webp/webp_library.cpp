// WEBP.pio: the library's only export hands out its one-module table.
#include "plugins/formats/webp/webp_module.h"

namespace {

velmora::formats::webp::WebpModule module;
velmora::formats::FormatLibrary<velmora::formats::webp::WebpModule> library(module);

}  // namespace

VELMORA_PLUGIN_ENTRY_POINT { return &library; }
