/*
 * Creates MPEG video readers and hands them the host raster when a context is set.
 */
#include "plugins/mpeg/mpeg_module.h"

#include <new>

#include "plugins/mpeg/mpeg_video_reader.h"

namespace velmora::formats::mpeg {

VideoReader* MpegModule::CreateVideoReader() {
  auto* reader =
      new (std::nothrow) MpegVideoReader(context_ != nullptr ? context_->raster : nullptr);
  // A failed allocation returns null unchanged.
  if (reader != nullptr) reader->ResetFrameCache();
  return reader;
}

}  // namespace velmora::formats::mpeg
