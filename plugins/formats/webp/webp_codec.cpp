// The codec library of WEBP.pio: the module reading and writing through libwebp.
#include "plugins/common/codec_module.h"
#include "plugins/formats/webp/webp_module.h"

VELMORA_CODEC_ENTRY_POINT(context) {
  static velmora::formats::webp::WebpModule module;
  module.AttachRasterServices(context != nullptr ? context->raster : nullptr);
  return &module;
}
