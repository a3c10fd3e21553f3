// AVIF.pio: registers the module; libheif is behind codecs/libvelmora_avif_codec.so, opened
// when the first AVIF picture is read or written. The writer's settings are kept until then.
#include "host/abi/library_table.h"
#include "plugins/common/codec_module.h"
#include "plugins/common/single_module_library.h"
#include "plugins/formats/heif/avif_settings.h"
#include "plugins/formats/heif/heif_module.h"

VELMORA_PLUGIN_ENTRY_POINT {
  static velmora::plugin::FormatLibrary<velmora::plugin::CodecModule> library(
      velmora::plugin::CodecDescription{.codecFile = "libvelmora_avif_codec.so",
                                        .extensions = velmora::formats::heif::kAvifExtensions,
                                        .description = velmora::formats::heif::kAvifDescription,
                                        .canRead32 = 1,
                                        .canMakeThumbnail = 1,
                                        .canWrite32 = 1,
                                        .settingsBytes =
                                            sizeof(velmora::formats::heif::AvifWriteSettings)});
  return &library;
}
