// The Watermarks dialog on a 6000 x 4000 JPEG with the 320 x 240 target: one mouse step
// of dragging a mark in either preview (both marks stamped again on the kept picture),
// and opening the dialog (the picture before the watermark step built for both pages).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <QApplication>
#include <QMouseEvent>
#include <memory>

#include "app/gui/main_window.h"
#include "app/gui/watermarks/watermarks_dialog.h"
#include "app/job_settings.h"
#include "bench/pipeline/large_jpeg.h"
#include "imaging/watermark/watermark_settings.h"
#include "app/gui/previews/logo_pos_control.h"
#include "app/gui/previews/text_pos_control.h"

namespace {

// Sets the job and both marks before the window opens, so every dialog built from this window has
// a text mark and a logo to stamp.
std::unique_ptr<velmora::gui::MainWindow> OpenWindow(benchmark::State& state) {
  const std::string input = velmora::bench::Prepare();
  if (input.empty()) {
    state.SkipWithError("no staged raster services or JPEG library");
    return nullptr;
  }
  // The 320 x 240 target keeps the preview at thumbnail size while the source stays 6000 x 4000.
  velmora::app::GetTargetSize()->width = 320;
  velmora::app::GetTargetSize()->height = 240;
  velmora::imaging::watermark::WatermarkSettings* marks = velmora::imaging::watermark::GetWatermarkSettings();
  marks->watermarkText = "Velmora #dd.#MM.#yyyy";
  marks->logoPath = VELMORA_STAGE_DIR "/Data/a-left.png";
  auto window = std::make_unique<velmora::gui::MainWindow>();
  window->show();
  window->OpenFile(QString::fromStdString(input));
  return window;
}

// Presses on the preview, then moves the pointer one step per iteration.
void DragSteps(benchmark::State& state, velmora::gui::previews::MarkPosControl* preview) {
  // Mouse events go to the viewport widget, with positions in its coordinates.
  QWidget* view = preview->viewport();
  // The press lands 100 pixels right of and 80 pixels below the picture's origin in the view.
  const QPoint start = preview->ImageOrigin() + QPoint(100, 80);
  const auto send = [&](QEvent::Type type, QPoint point, Qt::MouseButtons buttons) {
    // The global position is derived from the same local point, so the two stay consistent for
    // handlers that read either one.
    QMouseEvent event(type, point, view->mapToGlobal(point), Qt::LeftButton, buttons,
                      Qt::NoModifier);
    QApplication::sendEvent(view, &event);
  };
  // The button is pressed once before timing, so each iteration measures one move of an ongoing
  // drag.
  send(QEvent::MouseButtonPress, start, Qt::LeftButton);
  int step = 0;
  for (auto _ : state) {
    // The step cycles 1 to 59 and then 0, and the offset is (step, step / 2). For example step 7
    // moves to (7, 3). Consecutive moves always land on different points.
    step = (step + 1) % 60;
    send(QEvent::MouseMove, start + QPoint(step, step / 2), Qt::LeftButton);
  }
  // Releasing ends the drag, so the dialog is not left holding the mouse when it is destroyed.
  send(QEvent::MouseButtonRelease, start, Qt::NoButton);
  // A null working picture means the preview had nothing to stamp, so the timings would not
  // reflect a real drag.
  if (preview->Working() == nullptr) state.SkipWithError("the preview shows nothing");
}

void BM_LogoDragStep(benchmark::State& state) {
  auto window = OpenWindow(state);
  if (!window) return;
  velmora::gui::watermarks::WatermarksDialog dialog(window.get(), window->SourcePath());
  dialog.show();
  // The logo tab is selected before dragging so that its preview is the shown one.
  dialog.ShowPage(velmora::gui::watermarks::WatermarksDialog::kLogoTab);
  DragSteps(state, dialog.Logo()->LogoPreview());
}
BENCHMARK(BM_LogoDragStep)->Unit(benchmark::kMillisecond);

void BM_TextDragStep(benchmark::State& state) {
  auto window = OpenWindow(state);
  if (!window) return;
  velmora::gui::watermarks::WatermarksDialog dialog(window.get(), window->SourcePath());
  dialog.show();
  // Unlike the logo case, no page is selected before the drag.
  DragSteps(state, dialog.Text()->TextPreview());
}
BENCHMARK(BM_TextDragStep)->Unit(benchmark::kMillisecond);

void BM_OpenWatermarksDialog(benchmark::State& state) {
  auto window = OpenWindow(state);
  if (!window) return;
  for (auto _ : state) {
    // Each iteration builds and destroys a dialog, so the timing covers building the picture for
    // both pages plus teardown. DoNotOptimize on the working picture keeps that result in use.
    velmora::gui::watermarks::WatermarksDialog dialog(window.get(), window->SourcePath());
    benchmark::DoNotOptimize(dialog.Text()->Preview()->Working());
  }
}
BENCHMARK(BM_OpenWatermarksDialog)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // The third argument 0 keeps a platform the caller has already set.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
