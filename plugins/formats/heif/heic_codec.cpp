// The codec library of HEIC.pio: the module reading pictures through libheif.
#include "plugins/common/codec_module.h"
#include "plugins/formats/heif/heif_module.h"

VELMORA_CODEC_ENTRY_POINT(context) {
  static velmora::formats::heif::HeicModule module;
  module.AttachRasterServices(context != nullptr ? context->raster : nullptr);
  return &module;
}
