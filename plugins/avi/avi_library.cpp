// Entry point of System/AVI.pio. FFmpeg's libraries are behind codecs/libvelmora_avi_codec.so,
// opened when the first video is.
#include "host/abi/library_table.h"
#include "plugins/avi/avi_module.h"
#include "plugins/common/codec_module.h"
#include "plugins/common/single_module_library.h"

VELMORA_PLUGIN_ENTRY_POINT {
  static velmora::plugin::FormatLibrary<velmora::plugin::CodecModule> library(
      velmora::plugin::CodecDescription{.codecFile = "libvelmora_avi_codec.so",
                                        .extensions = velmora::formats::avi::kAviExtensions,
                                        .description = velmora::formats::avi::kAviDescription,
                                        .isVideo = 1});
  return &library;
}
