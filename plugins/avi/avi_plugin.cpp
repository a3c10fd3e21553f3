// Entry point of System/AVI.pio. FFmpeg's libraries are behind codecs/libvelmora_avi_codec.so,
// opened when the first video is.
#include "host/abi/library_table.h"
#include "plugins/avi/avi_module.h"
#include "plugins/common/codec_module.h"

namespace {

struct AviLibrary {
  velmora::plugin::CodecModule module{{.codecFile = "libvelmora_avi_codec.so",
                                       .extensions = velmora::avi::kAviExtensions,
                                       .description = velmora::avi::kAviDescription,
                                       .isVideo = 1}};
  velmora::plugin::SingleModuleLibrary table{velmora::kModuleKindFileFormat, &module};
  AviLibrary() { module.SetContext(&table.context()); }
};

}  // namespace

VELMORA_PLUGIN_ENTRY_POINT {
  static AviLibrary library;
  return &library.table;
}
