// TIFF.pio: registers the module; libtiff is behind codecs/libvelmora_tiff_codec.so, opened
// when the first TIFF file is.
#include "host/abi/library_table.h"
#include "plugins/common/codec_module.h"
#include "plugins/common/single_module_library.h"
#include "plugins/formats/tiff/tiff_module.h"

VELMORA_PLUGIN_ENTRY_POINT {
  static velmora::plugin::FormatLibrary<velmora::plugin::CodecModule> library(
      velmora::plugin::CodecDescription{.codecFile = "libvelmora_tiff_codec.so",
                                        .extensions = velmora::formats::tiff::kTiffExtensions,
                                        .description = velmora::formats::tiff::kTiffDescription,
                                        .canRead32 = 1});
  return &library;
}
