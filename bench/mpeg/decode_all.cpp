// velmora_mpeg_decode_all FILE [FIRST COUNT]
//
// Decodes frames of a video file to 32-bit pictures through the MPEG reader, in
// order, single-threaded: every frame by default. Prints the frame count and a
// checksum so that the work cannot be skipped. Timed as a whole process beside the
// peer decoder (see docs/performance.md).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "plugins/mpeg/mpeg_video_reader.h"

int main(int argc, char** argv) {
  if (argc != 2 && argc != 4) {
    std::fprintf(stderr, "usage: velmora_mpeg_decode_all FILE [FIRST COUNT]\n");
    return 2;
  }
  velmora::formats::mpeg::MpegVideoReader reader(nullptr);
  if (reader.Open(argv[1]) != 1) {
    std::fprintf(stderr, "velmora_mpeg_decode_all: cannot open %s\n", argv[1]);
    return 1;
  }
  const int32_t first = argc == 4 ? std::atoi(argv[2]) : 0;
  const int32_t count = argc == 4 ? std::atoi(argv[3]) : reader.GetFrameCount();
  std::vector<uint32_t> picture(10 + static_cast<size_t>(reader.GetWidth()) * reader.GetHeight());
  auto* target = reinterpret_cast<velmora::DibImage*>(picture.data());
  uint64_t checksum = 0;
  int32_t err = 0;
  for (int32_t i = first; i < first + count; ++i) {
    if (reader.GetFrame32(i, target, &err, 0) == nullptr) return 1;
    checksum =
        checksum * 31 + picture[10 + (static_cast<size_t>(i) * 7919) % (picture.size() - 10)];
  }
  std::printf("%d frames, checksum %llu\n", count, static_cast<unsigned long long>(checksum));
  return 0;
}
