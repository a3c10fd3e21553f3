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
#include "app/render_pipeline.h"
#include "app/source_crop.h"
#include "app/startup.h"
#include "host/image_file_services.h"
#include "host/plugin_host.h"
#include "imaging/sharpen.h"
#include "imaging/styles/style_settings.h"

namespace {

const std::filesystem::path kFolder = std::filesystem::temp_directory_path() / "velmora-bench";

// Starts the program against the staged folder; the large JPEG, or "" without one.
std::string Prepare() {
  static const std::string jpeg = [] {
    std::filesystem::create_directories(kFolder);
    const std::string registry = (kFolder / "key.reg").string();
    std::ofstream(registry) << "InstallPath=" VELMORA_STAGE_DIR "\n";
    setenv("VELMORA_REGISTRY", registry.c_str(), 1);
    velmora::app::StartUp();
    if (velmora::host::Raster() == nullptr) return std::string();
    const std::string png = (kFolder / "landscape-6000x4000.png").string();
    const std::string path = (kFolder / "landscape-6000x4000.jpg").string();
    if (!std::filesystem::exists(path)) {
      const std::string command = "'" VELMORA_MAKE_SAMPLE "' '" + png + "' 6000 4000";
      if (std::system(command.c_str()) != 0) return std::string();
      int32_t err = 0;
      velmora::DibImage* picture = velmora::host::ReadImage(png, nullptr, &err);
      if (picture == nullptr) return std::string();
      velmora::host::SetJpegQuality(90);
      const bool written = velmora::host::WriteImage(path, picture) == 0;
      velmora::host::Raster()->FreeImage32(picture);
      std::filesystem::remove(png);
      if (!written) return std::string();
    }
    return path;
  }();
  return jpeg;
}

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
