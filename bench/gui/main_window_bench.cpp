// The main window's preview on a 6000 x 4000 JPEG with the 320 x 240 target: the first
// render from the file, and the re-render after a setting change (sharpen switched,
// style effect changed), which works from the kept reduced picture.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <QApplication>
#include <QCheckBox>
#include <memory>

#include "app/gui/main_window.h"
#include "app/job_settings.h"
#include "app/reduced_source_cache.h"
#include "bench/pipeline/large_jpeg.h"
#include "imaging/styles/style_settings.h"
#include "ui/previews/main_preview.h"

namespace {

std::unique_ptr<velmora::gui::MainWindow> OpenWindow(benchmark::State& state) {
  const std::string input = velmora::bench::Prepare();
  if (input.empty()) {
    state.SkipWithError("no staged raster services or JPEG library");
    return nullptr;
  }
  auto window = std::make_unique<velmora::gui::MainWindow>();
  window->show();
  window->OpenFile(QString::fromStdString(input));
  return window;
}

void BM_PreviewFirstRender(benchmark::State& state) {
  auto window = OpenWindow(state);
  if (!window) return;
  for (auto _ : state) {
    velmora::app::ForgetReducedSource();
    window->Preview()->Render();
  }
}
BENCHMARK(BM_PreviewFirstRender)->Unit(benchmark::kMillisecond);

void BM_PreviewAfterSharpenSwitch(benchmark::State& state) {
  auto window = OpenWindow(state);
  if (!window) return;
  auto* sharpen = window->findChild<QCheckBox*>(QString::number(velmora::gui::kIdSharpen));
  for (auto _ : state) sharpen->click();  // switches sharpening and renders again
}
BENCHMARK(BM_PreviewAfterSharpenSwitch)->Unit(benchmark::kMillisecond);

void BM_PreviewAfterStyleChange(benchmark::State& state) {
  auto window = OpenWindow(state);
  if (!window) return;
  velmora::imaging::StyleSelection* selection = velmora::imaging::GetStyleSelection();
  bool shadow = false;
  for (auto _ : state) {
    shadow = !shadow;
    selection->effectFlags =
        shadow ? velmora::imaging::kEffectShadowOnly : velmora::imaging::kEffectBevelAndShadow;
    window->Preview()->Render();
  }
}
BENCHMARK(BM_PreviewAfterStyleChange)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
