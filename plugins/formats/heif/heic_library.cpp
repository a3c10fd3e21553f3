// HEIC.pio: registers the module; libheif is behind codecs/libvelmora_heic_codec.so, opened
// when the first HEIC picture is.
#include "host/abi/library_table.h"
#include "plugins/common/codec_module.h"
#include "plugins/formats/heif/heif_module.h"

namespace {

// Keeps the codec module and its one-module table together so the module can reach the table's
// context.
struct HeicLibrary {
  velmora::plugin::CodecModule module{{.codecFile = "libvelmora_heic_codec.so",
                                       .extensions = velmora::formats::heif::kHeicExtensions,
                                       .description = velmora::formats::heif::kHeicDescription,
                                       .canRead32 = 1,
                                       .canMakeThumbnail = 1}};
  velmora::plugin::SingleModuleLibrary table{velmora::kModuleKindFileFormat, &module};
  // Members build in declaration order, module then table; the body runs after both, when the
  // context exists.
  HeicLibrary() { module.SetContext(&table.context()); }
};

}  // namespace

// Built once, on the first call; later calls return the same table.
VELMORA_PLUGIN_ENTRY_POINT {
  static HeicLibrary library;
  return &library.table;
}
