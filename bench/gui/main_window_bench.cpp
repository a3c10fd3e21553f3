// The main window's preview on a 6000 x 4000 JPEG with the 320 x 240 target: the first
// render from the file, and the re-render after a setting change (sharpen switched,
// style effect changed), which works from the kept reduced picture; the Crop dialog's
// preview while dragging and at the release, and the open dialog's preview pane.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <QApplication>
#include <QCheckBox>
#include <QMouseEvent>
#include <memory>

#include "app/gui/crop_dialog.h"
#include "app/gui/main_window.h"
#include "app/job_settings.h"
#include "app/reduced_source_cache.h"
#include "bench/pipeline/large_jpeg.h"
#include "imaging/styles/style_settings.h"
#include "app/gui/controls/crop_frame_editor.h"
#include "app/gui/previews/file_preview.h"
#include "app/gui/previews/main_preview.h"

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

// The Crop dialog on the large JPEG: one mouse step of a drag of the frame's
// bottom-right corner with Live Update on, which re-renders the plain preview with the
// area resampler from the whole turned picture the dialog keeps.
void BM_CropPreviewDragStep(benchmark::State& state) {
  auto window = OpenWindow(state);
  if (!window) return;
  velmora::gui::CropDialog dialog(window.get(), *velmora::app::GetSourceList()->Current());
  dialog.show();
  velmora::gui::controls::CropFrameEditor* editor = dialog.Editor();
  const QRect frame = editor->ScreenRect();
  const auto send = [&](QEvent::Type type, QPoint point, Qt::MouseButtons buttons) {
    QMouseEvent event(type, point, editor->mapToGlobal(point), Qt::LeftButton, buttons,
                      Qt::NoModifier);
    QApplication::sendEvent(editor, &event);
  };
  send(QEvent::MouseButtonPress, frame.bottomRight(), Qt::LeftButton);
  int step = 0;
  for (auto _ : state) {
    step = (step + 1) % 40;
    send(QEvent::MouseMove, frame.bottomRight() - QPoint(step, step / 2), Qt::LeftButton);
  }
  send(QEvent::MouseButtonRelease, frame.bottomRight(), Qt::NoButton);
}
BENCHMARK(BM_CropPreviewDragStep)->Unit(benchmark::kMillisecond);

// The release of that drag: the choosing resampler and the styled pane.
void BM_CropPreviewRelease(benchmark::State& state) {
  auto window = OpenWindow(state);
  if (!window) return;
  velmora::gui::CropDialog dialog(window.get(), *velmora::app::GetSourceList()->Current());
  dialog.show();
  velmora::gui::controls::CropFrameEditor* editor = dialog.Editor();
  for (auto _ : state) emit editor->Notify(velmora::gui::controls::CropFrameEditor::kDragEndCode);
}
BENCHMARK(BM_CropPreviewRelease)->Unit(benchmark::kMillisecond);

// The open dialog's preview pane showing the large JPEG (read at the pane's size).
void BM_OpenDialogPreview(benchmark::State& state) {
  const std::string input = velmora::bench::Prepare();
  if (input.empty()) {
    state.SkipWithError("no staged raster services or JPEG library");
    return;
  }
  velmora::gui::previews::FilePreview preview;
  preview.resize(156, 130);
  for (auto _ : state) preview.Show(input);
  if (!preview.HasPicture()) state.SkipWithError("the preview shows nothing");
}
BENCHMARK(BM_OpenDialogPreview)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
