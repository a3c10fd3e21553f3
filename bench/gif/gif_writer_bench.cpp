// The GIF writer on a 1920 x 1080 photograph, whole and stage by stage. The picture is
// the PPM named by VELMORA_GIF_BENCH_PPM, or a generated stand-in.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "bench/gif/ppm_picture.h"
#include "plugins/gif/colour_reduction.h"
#include "plugins/gif/gif_writer.h"
#include "plugins/gif/lzw_encoder.h"

namespace velmora::formats::gif::bench {
namespace {

// Loads the picture once per process, on the first call: the PPM named by VELMORA_GIF_BENCH_PPM
// when it reads, else the generated 1920 x 1080 picture. The vector is never changed afterwards,
// so the returned pointer stays valid for every benchmark.
DibImage* Photograph() {
  static std::vector<PictureBuffer> pictures = [] {
    std::vector<PictureBuffer> loaded;
    const char* path = std::getenv("VELMORA_GIF_BENCH_PPM");
    // ReadPpm adds nothing when it fails, so the fallback leaves exactly one picture in the list.
    if (path == nullptr || !ReadPpm(path, &loaded))
      loaded.push_back(GeneratedPhotograph(1920, 1080));
    return loaded;
  }();
  return pictures.back().image();
}

void BM_EncodeGif(benchmark::State& state) {
  DibImage* image = Photograph();
  for (auto _ : state) {
    // The pixel list is rebuilt inside the timed loop, so the conversion counts as part of the
    // whole encode.
    const std::vector<uint8_t> rgb = PixelList(image);
    benchmark::DoNotOptimize(
        EncodeGif(Width(image), Height(image), rgb, static_cast<int32_t>(state.range(0))));
  }
}
// Runs twice, with palettes of 256 and 16 colours.
BENCHMARK(BM_EncodeGif)->Arg(256)->Arg(16)->Unit(benchmark::kMillisecond);

void BM_ReduceColours(benchmark::State& state) {
  // The pixel list is built once outside the loop, so only the reduction is timed.
  const std::vector<uint8_t> rgb = PixelList(Photograph());
  for (auto _ : state) benchmark::DoNotOptimize(ReduceColours(rgb, 256));
}
BENCHMARK(BM_ReduceColours)->Unit(benchmark::kMillisecond);

void BM_LzwEncode(benchmark::State& state) {
  // Reduction happens before timing starts, so the loop times the LZW stage alone on the
  // 256-colour indexes.
  const ReducedColours reduced = ReduceColours(PixelList(Photograph()), 256);
  for (auto _ : state) {
    // A fresh output vector and encoder on each pass mean every iteration starts from empty
    // output.
    std::vector<uint8_t> out;
    LzwEncoder(8, &out).Encode(reduced.indexes);
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(BM_LzwEncode)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velmora::formats::gif::bench

BENCHMARK_MAIN();
