// The JPEG library's fitted read of a large photograph against its whole read, both
// through the module as the host calls it. The photograph is given by
// VELMORA_BENCH_JPEG, or made once (6000 x 4000, noisy, quality 92) in the temporary
// folder.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "plugins/formats/jpeg/jpeg_module.h"
#include "plugins/rasterkit/rasterkit.h"

namespace {

using velmora::DibImage;
using velmora::ImageInfo;
using velmora::formats::jpeg::JpegModule;

JpegModule& Module() {
  static JpegModule* module = [] {
    auto* m = new JpegModule;
    m->AttachRasterServices(velmora::rasterkit::Services());
    return m;
  }();
  return *module;
}

// Smooth colour ramps with grain, so the file costs what a camera's file costs to decode.
std::string Photograph() {
  if (const char* given = std::getenv("VELMORA_BENCH_JPEG")) return given;
  const std::string path =
      (std::filesystem::temp_directory_path() / "velmora-bench-6000x4000.jpg").string();
  if (std::filesystem::exists(path)) return path;
  velmora::RasterServices* raster = velmora::rasterkit::Services();
  DibImage* picture = raster->CreateImage32(6000, 4000, nullptr);
  uint32_t* pixels = velmora::Pixels(picture);
  std::mt19937 random(7);
  std::normal_distribution<float> grain(0.0f, 12.0f);
  for (int y = 0; y < 4000; ++y) {
    for (int x = 0; x < 6000; ++x) {
      auto channel = [&](float base) {
        const float v = base + grain(random);
        return static_cast<uint32_t>(v < 0 ? 0 : v > 255 ? 255 : v);
      };
      pixels[y * 6000 + x] =
          velmora::MakePixel(channel(x * 255.0f / 6000), channel(y * 255.0f / 4000),
                             channel(128 + 100 * ((x / 400 + y / 300) % 2)));
    }
  }
  Module().SetWriteSettings(velmora::QualityAsRecord(92));
  Module().WriteImage32(path.c_str(), picture);
  raster->FreeImage32(picture);
  return path;
}

void BM_JpegThumbnail320x240(benchmark::State& state) {
  const std::string path = Photograph();
  for (auto _ : state) {
    ImageInfo info;
    int32_t width = 320, height = 240, mode = 1, err = 0;
    DibImage* thumbnail = Module().MakeThumbnail(path.c_str(), &info, &width, &height, &mode, &err);
    if (thumbnail == nullptr) state.SkipWithError("no thumbnail");
    velmora::rasterkit::Services()->FreeImage32(thumbnail);
  }
}
BENCHMARK(BM_JpegThumbnail320x240)->Unit(benchmark::kMillisecond);

void BM_JpegWholeRead(benchmark::State& state) {
  const std::string path = Photograph();
  for (auto _ : state) {
    int32_t err = 0;
    DibImage* picture = Module().ReadImage32(path.c_str(), nullptr, &err, 0);
    if (picture == nullptr) state.SkipWithError("no picture");
    velmora::rasterkit::Services()->FreeImage32(picture);
  }
}
BENCHMARK(BM_JpegWholeRead)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
