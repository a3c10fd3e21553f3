// The Lanczos-3 reduction in process against the area resampler, on the detail-chart
// size (6000 x 4000 to 320 x 240) and a DCT-scaled read's size (1500 x 1000).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "imaging/resample/lanczos3.h"

namespace {

std::vector<uint8_t> Pattern(int32_t width, int32_t height) {
  std::vector<uint8_t> bytes(4 * static_cast<size_t>(width) * height);
  for (size_t i = 0; i < bytes.size(); ++i)
    bytes[i] = i % 4 == 3 ? 255 : static_cast<uint8_t>(i * 2654435761u >> 24);
  return bytes;
}

void Lanczos3Reduce(benchmark::State& state) {
  const auto width = static_cast<int32_t>(state.range(0)),
             height = static_cast<int32_t>(state.range(1));
  const std::vector<uint8_t> source = Pattern(width, height);
  std::vector<uint8_t> out(4 * 320 * 240);
  for (auto _ : state) {
    velmora::imaging::Lanczos3Resample(source.data(), width, height, 4 * width, out.data(), 320,
                                       240, 4 * 320);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * int64_t{width} * height);
}
BENCHMARK(Lanczos3Reduce)->Args({6000, 4000})->Args({1500, 1000})->Unit(benchmark::kMillisecond);

}  // namespace
BENCHMARK_MAIN();
