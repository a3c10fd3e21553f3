// velmora-gif-write IN.ppm OUT.gif [COLOURS]: reads a picture and writes it through the
// GIF writer, for whole-process comparisons with other programs.
#include <cstdio>
#include <cstdlib>

#include "bench/gif/ppm_picture.h"
#include "plugins/gif/gif_writer.h"

int main(int argc, char** argv) {
  if (argc < 3 || argc > 4) {
    std::fprintf(stderr, "usage: velmora-gif-write IN.ppm OUT.gif [COLOURS]\n");
    return 2;
  }
  std::vector<velmora::formats::gif::bench::PictureBuffer> pictures;
  if (!velmora::formats::gif::bench::ReadPpm(argv[1], &pictures)) {
    std::fprintf(stderr, "velmora-gif-write: cannot read %s as a binary PPM\n", argv[1]);
    return 1;
  }
  const int32_t colours = argc == 4 ? std::atoi(argv[3]) : velmora::formats::gif::kDefaultColourCount;
  if (!velmora::formats::gif::WriteGif(argv[2], pictures.back().image(), colours)) {
    std::fprintf(stderr, "velmora-gif-write: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
