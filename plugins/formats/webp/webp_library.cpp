// WEBP.pio: registers the module; libwebp is behind codecs/libvelmora_webp_codec.so, opened
// when the first WebP picture is read or written. The writer's settings are kept until then.
#include "host/abi/library_table.h"
#include "plugins/common/codec_module.h"
#include "plugins/common/single_module_library.h"
#include "plugins/formats/webp/webp_module.h"
#include "plugins/formats/webp/webp_settings.h"

VELMORA_PLUGIN_ENTRY_POINT {
  static velmora::plugin::FormatLibrary<velmora::plugin::CodecModule> library(
      velmora::plugin::CodecDescription{
          .codecFile = "libvelmora_webp_codec.so",
          .extensions = velmora::formats::webp::kWebpExtensions,
          .description = velmora::formats::webp::kWebpDescription,
          .canRead32 = 1,
          .canMakeThumbnail = 1,
          .canWrite32 = 1,
          .settingsBytes = sizeof(velmora::formats::webp::WebpWriteSettings)});
  return &library;
}
