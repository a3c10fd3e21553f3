// libFuzzer target over the video module's reader: the input is the file, whatever its
// container. The reader opens it, decodes the first frame, one further on and one past
// the end.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "plugins/avi/ffmpeg_video_reader.h"
#include "tests/fuzz/fuzz_input_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const velmora::fuzzing::FuzzInputFile file("avi", "mp4", data, size);
  if (!file.written()) return 0;

  // Pictures up to 2^16 pixels (the seeds are 64 x 48) and one decoding thread: every
  // path is reached, and a hostile header cannot make a run slow.
  velmora::formats::avi::ReaderOptions options;
  options.pixelLimit = int64_t{1} << 16;
  options.threads = 1;
  options.printReasons = false;
  velmora::formats::avi::FfmpegVideoReader reader(nullptr, options);
  if (reader.Open(file.path()) == 1) {
    const int32_t width = reader.GetWidth();
    const int32_t height = reader.GetHeight();
    std::vector<uint32_t> picture(10 + static_cast<size_t>(width) * height);
    auto* target = reinterpret_cast<velmora::DibImage*>(picture.data());
    int32_t err = 0;
    // A hostile length may be the largest count there is.
    const int32_t count = reader.GetFrameCount();
    const int32_t pastEnd = count < INT32_MAX ? count + 1 : count;
    for (int32_t i : {0, count / 2, pastEnd}) reader.GetFrame32(i, target, &err, i & 1);
    reader.Close();
  }
  return 0;
}
