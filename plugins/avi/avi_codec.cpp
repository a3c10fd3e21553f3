// The codec library of AVI.pio: the module reading videos through FFmpeg's libraries.
#include "plugins/avi/avi_module.h"
#include "plugins/common/codec_module.h"

VELMORA_CODEC_ENTRY_POINT(context) {
  static velmora::formats::avi::AviModule module(context);
  return &module;
}
