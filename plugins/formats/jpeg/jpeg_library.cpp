// JPEG.pio: the library's only export hands out its one-module table.
#include "plugins/formats/jpeg/jpeg_module.h"

namespace {

velmora::formats::jpeg::JpegModule module;
velmora::formats::FormatLibrary<velmora::formats::jpeg::JpegModule> library(module);

}  // namespace

VELMORA_PLUGIN_ENTRY_POINT { return &library; }
