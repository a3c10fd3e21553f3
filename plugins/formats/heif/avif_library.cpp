// AVIF.pio: registers the module; libheif is behind codecs/libvelmora_avif_codec.so, opened
// when the first AVIF picture is read or written. The writer's settings are kept until then.
#include "host/abi/library_table.h"
#include "plugins/common/codec_module.h"
#include "plugins/formats/heif/avif_settings.h"
#include "plugins/formats/heif/heif_module.h"

namespace {

struct AvifLibrary {
  velmora::plugin::CodecModule module{{.codecFile = "libvelmora_avif_codec.so",
                                       .extensions = velmora::formats::heif::kAvifExtensions,
                                       .description = velmora::formats::heif::kAvifDescription,
                                       .canRead32 = 1,
                                       .canMakeThumbnail = 1,
                                       .canWrite32 = 1,
                                       .settingsBytes = sizeof(velmora::formats::heif::AvifWriteSettings)}};
  velmora::plugin::SingleModuleLibrary table{velmora::kModuleKindFileFormat, &module};
  AvifLibrary() { module.SetContext(&table.context()); }
};

}  // namespace

VELMORA_PLUGIN_ENTRY_POINT {
  static AvifLibrary library;
  return &library.table;
}
