// The codec library of TIFF.pio: the module reading through libtiff.
#include "plugins/common/codec_module.h"
#include "plugins/formats/tiff/tiff_module.h"

VELMORA_CODEC_ENTRY_POINT(context) {
  static velmora::formats::tiff::TiffModule module;
  module.AttachRasterServices(context != nullptr ? context->raster : nullptr);
  return &module;
}
