// Throughput of the resamplers on the sizes the program meets most: a camera picture
// reduced to a thumbnail, and a small picture enlarged for a print-size preview.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

#include "host/abi/dib_image.h"
#include "plugins/rasterkit/rasterkit.h"

namespace {

using velmora::DibImage;
using velmora::rasterkit::Services;

// Deleter that returns each picture to the same services that created it.
struct Free {
  void operator()(DibImage* image) const { Services()->FreeImage32(image); }
};
using Picture = std::unique_ptr<DibImage, Free>;

// Seed 1 gives the same pixel contents on every run, so results compare across runs.
Picture RandomPicture(int32_t width, int32_t height) {
  Picture picture(Services()->CreateImage32(width, height, nullptr));
  std::mt19937 random(1);
  uint32_t* pixels = velmora::Pixels(picture.get());
  // The pixel count is formed in 64 bits before the loop compares against it.
  for (int64_t i = 0; i < int64_t{width} * height; ++i) pixels[i] = static_cast<uint32_t>(random());
  return picture;
}

// Items: source pixels read.
void AreaReduction(benchmark::State& state) {
  const auto sw = static_cast<int32_t>(state.range(0)), sh = static_cast<int32_t>(state.range(1));
  const auto dw = static_cast<int32_t>(state.range(2)), dh = static_cast<int32_t>(state.range(3));
  Picture source = RandomPicture(sw, sh);
  // The destination is allocated once, outside timing. Each call resamples into the same block, so
  // allocation is never measured.
  Picture destination(Services()->CreateImage32(dw, dh, nullptr));
  for (auto _ : state) {
    Services()->ResampleInto(source.get(), destination.get());
    benchmark::DoNotOptimize(velmora::Pixels(destination.get())[0]);
  }
  // Counts source pixels per iteration. The camera case reads 6000 x 4000 = 24,000,000 pixels each
  // time.
  state.SetItemsProcessed(state.iterations() * int64_t{sw} * sh);
}
// Cases: a 6000 x 4000 camera picture to a 320 x 240 thumbnail, and 1600 x 1200 reduced to 1000 x
// 750.
BENCHMARK(AreaReduction)
    ->Args({6000, 4000, 320, 240})
    ->Args({1600, 1200, 1000, 750})
    ->Unit(benchmark::kMillisecond);

// Items: result pixels written.
void Interpolation(benchmark::State& state) {
  const auto sw = static_cast<int32_t>(state.range(0)), sh = static_cast<int32_t>(state.range(1));
  const auto dw = static_cast<int32_t>(state.range(2)), dh = static_cast<int32_t>(state.range(3));
  Picture source = RandomPicture(sw, sh);
  Picture destination(Services()->CreateImage32(dw, dh, nullptr));
  for (auto _ : state) {
    // As in the area case, the destination is reused and only the interpolation into it is timed.
    Services()->InterpolateInto(source.get(), destination.get());
    benchmark::DoNotOptimize(velmora::Pixels(destination.get())[0]);
  }
  // Counts result pixels, so the 1600 x 1200 enlargement writes 1,920,000 pixels per iteration.
  state.SetItemsProcessed(state.iterations() * int64_t{dw} * dh);
}
// Cases: 640 x 480 enlarged to 1600 x 1200, and 1600 x 1200 reduced to 1200 x 900 through the
// interpolator.
BENCHMARK(Interpolation)
    ->Args({640, 480, 1600, 1200})
    ->Args({1600, 1200, 1200, 900})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
