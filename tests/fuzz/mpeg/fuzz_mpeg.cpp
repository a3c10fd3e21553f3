// libFuzzer target over the MPEG demultiplexer and decoder: the input's first byte
// picks the file name's extension (.mpg, or .dat for the video-CD sector layout), the
// rest is the file. The reader opens it and fetches frames forward and by seeking.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "plugins/mpeg/mpeg_video_reader.h"
#include "tests/fuzz/fuzz_input_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const velmora::fuzzing::FuzzInputFile file("mpeg", (data[0] & 1) ? "dat" : "mpg", data + 1,
                                             size - 1);
  if (!file.written()) return 0;

  // Coded pictures up to 32768 samples (the seeds are 128 x 96 and 160 x 112): every
  // code path is reached, and a hostile header cannot make a run slow.
  velmora::formats::mpeg::MpegVideoReader reader(nullptr, int64_t{1} << 15);
  if (reader.Open(file.path()) == 1) {
    const int32_t width = reader.GetWidth();
    const int32_t height = reader.GetHeight();
    std::vector<uint32_t> picture(10 + static_cast<size_t>(width) * height);
    auto* target = reinterpret_cast<velmora::DibImage*>(picture.data());
    int32_t err = 0;
    const int32_t count = reader.GetFrameCount();
    for (int32_t i : {0, 1, 2, count / 2, count - 1, 1, count + 1}) {
      reader.GetFrame32(i, target, &err, i & 1);
    }
    reader.Close();
  }
  return 0;
}
