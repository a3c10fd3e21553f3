// The decoder's inner loops on one 720 x 576 frame's worth of data.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "plugins/mpeg/colour_conversion.h"
#include "plugins/mpeg/frame_buffer.h"
#include "plugins/mpeg/idct.h"
#include "plugins/mpeg/motion_compensation.h"

namespace velmora::formats::mpeg {
namespace {

// Each implementation of the transform as the decoder calls it: coefficients added
// to a block of a plane. Argument: the kernel's index in TransformKernels().
void BM_InverseTransformAdd(benchmark::State& state) {
  const TransformKernel& kernel = TransformKernels()[static_cast<size_t>(state.range(0))];
  state.SetLabel(kernel.name);
  std::mt19937 random(1);
  // As the decoder holds them: 32-byte aligned.
  struct alignas(32) Block {
    int16_t coefficients[64];
  };
  std::vector<Block> blocks(1024);
  for (Block& block : blocks) {
    for (int i = 0; i < 64; i += 5) block.coefficients[i] = static_cast<int16_t>(random() % 200 - 100);
  }
  std::vector<uint8_t> plane(720 * 8, 128);
  size_t at = 0;
  int x = 0;
  for (auto _ : state) {
    kernel.add(blocks[at].coefficients, plane.data() + x, 720);
    benchmark::DoNotOptimize(plane.data());
    at = (at + 1) % blocks.size();
    x = (x + 8) % 720;
  }
}
BENCHMARK(BM_InverseTransformAdd)->DenseRange(0, static_cast<int>(TransformKernels().size()) - 1);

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
}  // namespace velmora::formats::mpeg

BENCHMARK_MAIN();
