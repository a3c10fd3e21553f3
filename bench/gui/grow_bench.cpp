// The grown main window on a 6000 x 4000 JPEG: the preview's re-render at the largest
// preview a 1920 x 1080 screen gives (the window maximised), which works from the kept
// reduced picture, and a window resize through to the preview rendered at the new size.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <QApplication>
#include <QCheckBox>
#include <memory>

#include "app/gui/main_window.h"
#include "app/gui/previews/main_preview.h"
#include "app/job_settings.h"
#include "app/reduced_source_cache.h"
#include "bench/pipeline/large_jpeg.h"

namespace {

// A maximised window on a 1920 x 1080 screen, less a title bar and a panel.
const QSize kMaximised(1920, 1020);

std::unique_ptr<velmora::gui::MainWindow> OpenLargest(benchmark::State& state) {
  const std::string input = velmora::bench::Prepare();
  if (input.empty()) {
    state.SkipWithError("no staged raster services or JPEG library");
    return nullptr;
  }
  auto window = std::make_unique<velmora::gui::MainWindow>();
  window->show();
  window->resize(kMaximised);
  QApplication::processEvents();
  // The target fills the preview's area, so the result is shown pixel for pixel.
  velmora::gui::previews::MainPreview* preview = window->Preview();
  velmora::app::GetTargetSize()->width = preview->width() - 20;
  velmora::app::GetTargetSize()->height = preview->height() - 20;
  window->OpenFile(QString::fromStdString(input));
  QApplication::processEvents();
  return window;
}

void BM_PreviewReRenderAtLargest(benchmark::State& state) {
  auto window = OpenLargest(state);
  if (!window) return;
  velmora::gui::previews::MainPreview* preview = window->Preview();
  const int64_t misses = velmora::app::ReducedSourceMisses();
  for (auto _ : state) preview->Render();
  if (velmora::app::ReducedSourceMisses() != misses) state.SkipWithError("decoded again");
  state.counters["width"] = preview->RenderedSize().width();
  state.counters["height"] = preview->RenderedSize().height();
}
BENCHMARK(BM_PreviewReRenderAtLargest)->Unit(benchmark::kMillisecond);

// The window between maximised and 80 pixels smaller each way; the time runs until the
// preview has rendered at the new size. The target is larger than either preview, so
// each size shows the result reduced anew.
void BM_WindowResizeToRenderedPreview(benchmark::State& state) {
  auto window = OpenLargest(state);
  if (!window) return;
  velmora::app::GetTargetSize()->width = 2400;
  velmora::app::GetTargetSize()->height = 1600;
  window->Preview()->Render();
  bool small = false;
  for (auto _ : state) {
    small = !small;
    window->resize(small ? kMaximised - QSize(80, 80) : kMaximised);
    QApplication::processEvents();  // the preview renders once the resize is through
  }
  state.counters["shown_width"] = window->Preview()->RenderedSize().width();
}
BENCHMARK(BM_WindowResizeToRenderedPreview)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
