// The render pipeline in process. The whole-job benchmarks need the staged
// installation of the build (raster services, JPEG library, styles); the picture is a
// 6000 x 4000 JPEG of the sample landscape, made once into the temporary folder.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/job_settings.h"
#include "app/reduced_source_cache.h"
#include "app/render_pipeline.h"
#include "app/source_crop.h"
#include "bench/pipeline/large_jpeg.h"
#include "host/image_file_services.h"
#include "host/plugin_host.h"
#include "imaging/sharpen.h"
#include "imaging/styles/style_settings.h"

namespace {

using velmora::bench::kFolder;
using velmora::bench::Prepare;

void BM_SharpenThumbnail(benchmark::State& state) {
  std::vector<uint8_t> block(sizeof(velmora::BitmapInfoHeader) + 320 * 240 * 4);
  velmora::BitmapInfoHeader header{40, 320, 240, 1, 32, 0, 0, 0, 0, 0, 0};
  std::memcpy(block.data(), &header, sizeof header);
  auto* image = reinterpret_cast<velmora::DibImage*>(block.data());
  for (int32_t i = 0; i < 320 * 240; ++i) velmora::Pixels(image)[i] = i * 2654435761u;
  for (auto _ : state) {
    velmora::imaging::SharpenImage(image, 0.12f);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 320 * 240);
}
BENCHMARK(BM_SharpenThumbnail);

// The default job (320 x 240, style 2 with bevel and shadow), with and without the
// smart rectangle, to a JPEG.
void BM_RenderJob(benchmark::State& state) {
  const std::string input = Prepare();
  if (input.empty()) {
    state.SkipWithError("no staged raster services or JPEG library");
    return;
  }
  const std::string output = (kFolder / "thumbnail.jpg").string();
  for (auto _ : state) {
    // A whole job from the file: the kept reduced picture would skip the decode.
    velmora::app::ForgetReducedSource();
    velmora::app::SetStartupJobDefaults();
    velmora::imaging::ResetStyleSettings();
    velmora::app::GetTargetSize()->width = velmora::app::kWindowTargetWidth;
    velmora::app::GetTargetSize()->height = velmora::app::kWindowTargetHeight;
    velmora::app::SourceList* sources = velmora::app::GetSourceList();
    velmora::app::ImageSource* source = sources->Add(input);
    velmora::app::RefreshPictureSize(*source);
    if (state.range(0) != 0) {
      sources->SetCropSelector(velmora::app::kCropSmart);
      velmora::app::ComputeSmartCrop(*source);
    }
    if (velmora::app::RenderAndWrite(input, output) != velmora::app::RenderStatus::kDone) {
      state.SkipWithError("render failed");
      return;
    }
  }
}
BENCHMARK(BM_RenderJob)->Arg(0)->Arg(1)->ArgName("smart_crop")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
