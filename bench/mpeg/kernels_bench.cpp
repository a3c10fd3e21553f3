// The decoder's inner loops on one 720 x 576 frame's worth of data.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "plugins/mpeg/colour_conversion.h"
#include "plugins/mpeg/frame_buffer.h"
#include "plugins/mpeg/idct.h"
#include "plugins/mpeg/motion_compensation.h"

namespace velmora::mpeg {
namespace {

void BM_InverseTransform(benchmark::State& state) {
  std::mt19937 random(1);
  std::vector<int16_t> blocks(64 * 1024);
  for (size_t i = 0; i < blocks.size(); i += 5)
    blocks[i] = static_cast<int16_t>(random() % 200 - 100);
  std::vector<int16_t> work(64);
  size_t at = 0;
  for (auto _ : state) {
    std::copy(blocks.begin() + at, blocks.begin() + at + 64, work.begin());
    InverseTransform(work.data());
    benchmark::DoNotOptimize(work.data());
    at = (at + 64) % blocks.size();
  }
}
BENCHMARK(BM_InverseTransform);

void BM_PredictHalfSample(benchmark::State& state) {
  FrameBuffer frame;
  frame.Allocate(720, 576, ChromaFormat::k420);
  uint8_t destination[16 * 16];
  int x = 0;
  for (auto _ : state) {
    PredictBlock(frame.Plane(0), x, 64, 3, 5, 16, 16, destination, 16, (x & 16) != 0);
    benchmark::DoNotOptimize(destination);
    x = (x + 16) % 640;
  }
}
BENCHMARK(BM_PredictHalfSample);

void BM_ConvertFrame(benchmark::State& state) {
  FrameBuffer frame;
  frame.Allocate(720, 576, ChromaFormat::k420);
  frame.progressive = state.range(0) != 0;
  std::vector<uint8_t> planes(720 * 576 * 3);
  ColourConverter converter;
  for (auto _ : state) {
    converter.Convert(frame, ChromaFormat::k420, true, 5, 720, 576, planes.data(),
                      planes.data() + 720 * 576, planes.data() + 2 * 720 * 576);
    benchmark::DoNotOptimize(planes.data());
  }
}
BENCHMARK(BM_ConvertFrame)->Arg(1)->Arg(0);

}  // namespace
}  // namespace velmora::mpeg

BENCHMARK_MAIN();
