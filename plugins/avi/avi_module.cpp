/*
 * Creates the module's FFmpeg video reader, passing the host's raster services when a context is
 * set.
 */
#include "plugins/avi/avi_module.h"

#include <new>

#include "plugins/avi/ffmpeg_video_reader.h"

namespace velmora::formats::avi {

VideoReader* AviModule::CreateVideoReader() {
  auto* reader =
      new (std::nothrow) FfmpegVideoReader(context_ != nullptr ? context_->raster : nullptr);
  // Null when allocation fails.
  if (reader != nullptr) reader->ResetFrameCache();
  return reader;
}

}  // namespace velmora::formats::avi
