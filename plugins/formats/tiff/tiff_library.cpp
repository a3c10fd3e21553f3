// TIFF.pio: registers the module; libtiff is behind codecs/libvelmora_tiff_codec.so, opened
// when the first TIFF file is.
#include "host/abi/library_table.h"
#include "plugins/common/codec_module.h"
#include "plugins/formats/tiff/tiff_module.h"

namespace {

struct TiffLibrary {
  velmora::plugin::CodecModule module{{.codecFile = "libvelmora_tiff_codec.so",
                                       .extensions = velmora::formats::tiff::kTiffExtensions,
                                       .description = velmora::formats::tiff::kTiffDescription,
                                       .canRead32 = 1}};
  velmora::plugin::SingleModuleLibrary table{velmora::kModuleKindFileFormat, &module};
  TiffLibrary() { module.SetContext(&table.context()); }
};

}  // namespace

VELMORA_PLUGIN_ENTRY_POINT {
  static TiffLibrary library;
  return &library.table;
}
