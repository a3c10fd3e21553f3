// AVIF.pio: registers the module; libheif is behind codecs/libvelmora_avif_codec.so, opened
// when the first AVIF picture is.
#include "host/abi/library_table.h"
#include "plugins/common/codec_module.h"
#include "plugins/formats/heif/heif_module.h"

namespace {

struct AvifLibrary {
  velmora::plugin::CodecModule module{{.codecFile = "libvelmora_avif_codec.so",
                                       .extensions = velmora::formats::heif::kAvifExtensions,
                                       .description = velmora::formats::heif::kAvifDescription,
                                       .canRead32 = 1,
                                       .canMakeThumbnail = 1}};
  velmora::plugin::SingleModuleLibrary table{velmora::kModuleKindFileFormat, &module};
  AvifLibrary() { module.SetContext(&table.context()); }
};

}  // namespace

VELMORA_PLUGIN_ENTRY_POINT {
  static AvifLibrary library;
  return &library.table;
}
