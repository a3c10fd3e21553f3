// The Styles and Masks dialog opened on its Masks page with the shipped masks: the time
// from constructing the dialog until every grid cell in view shows its thumbnail, with
// the thumbnail cache emptied first (the first opening of a run) and kept (later ones).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <QApplication>
#include <QEventLoop>
#include <QImage>
#include <QTimer>
#include <filesystem>
#include <fstream>

#include "app/gui/styles_dialog.h"
#include "app/startup.h"
#include "host/cache_manager.h"
#include "host/plugin_host.h"
#include "imaging/styles/style_library.h"
#include "imaging/styles/style_settings.h"
#include "app/gui/editors/mask_grid.h"
#include "app/gui/framework/dib_view.h"

namespace {

// Starts the program once and builds the sample picture once. A static set to nullptr when raster
// services are missing stays nullptr, so StartUp is never retried on later calls.
velmora::DibImage* StartAndMakeSample() {
  static velmora::DibImage* sample = []() -> velmora::DibImage* {
    const auto folder = std::filesystem::temp_directory_path() / "velmora-bench";
    std::filesystem::create_directories(folder);
    const std::string registry = (folder / "styles-key.reg").string();
    // Writes a registry file whose install path is the staged build folder. Setting
    // VELMORA_REGISTRY with overwrite on makes StartUp read this file.
    std::ofstream(registry) << "InstallPath=" VELMORA_STAGE_DIR "\n";
    setenv("VELMORA_REGISTRY", registry.c_str(), 1);
    velmora::app::StartUp();
    if (velmora::host::Raster() == nullptr) return nullptr;
    QImage image(320, 240, QImage::Format_RGB32);
    for (int y = 0; y < 240; ++y) {
      // A gradient: red runs across from 0 at x = 0 to 255 at x = 319, green equals the row (0 to
      // 239), and blue stays at 120.
      for (int x = 0; x < 320; ++x) image.setPixel(x, y, qRgb(x * 255 / 319, y, 120));
    }
    return velmora::gui::framework::FromQImage(image);
  }();
  return sample;
}

void OpenUntilVisibleCellsLoaded(benchmark::State& state, bool emptyCache) {
  velmora::DibImage* sample = StartAndMakeSample();
  // Both a sample and at least one mask are needed, since with no masks the grid would have no
  // cells to wait for.
  if (sample == nullptr || velmora::imaging::GetMaskList().empty()) {
    state.SkipWithError("no staged raster services or masks");
    return;
  }
  // Selecting the masks kind before the dialog is constructed makes it open on its Masks page.
  velmora::imaging::SetStyleKind(velmora::imaging::kStyleKindMasks);
  velmora::host::Cache* cache =
      velmora::host::SharedCacheManager().CacheById(velmora::host::kThumbnailCacheId);
  bool timedOut = false;
  for (auto _ : state) {
    if (emptyCache) {
      // Pausing keeps the cache trim out of the measured time, so only the opening after it
      // counts.
      state.PauseTiming();
      cache->Trim(0, 0);  // every thumbnail is unheld between openings
      state.ResumeTiming();
    }
    // The dialog is constructed and destroyed inside the timed loop, so construction and teardown
    // are measured each time.
    velmora::gui::StylesDialog dialog(nullptr, sample);
    QEventLoop loaded;
    QObject::connect(dialog.Grid(), &velmora::gui::editors::MaskGrid::VisibleCellsLoaded, &loaded,
                     &QEventLoop::quit);
    // The ten-second timer quits the loop even if the grid never reports, so a stalled grid ends
    // the run instead of hanging it. The flag is reported once after all iterations.
    QTimer::singleShot(10000, &loaded, [&] {
      timedOut = true;
      loaded.quit();
    });
    dialog.show();
    // Cells already loaded when shown never make the loop wait.
    const auto visible = dialog.Grid()->VisibleCells();
    bool all = true;
    for (int cell : visible) all = all && dialog.Grid()->IsLoaded(cell);
    // The event loop runs only while some visible cell still lacks its thumbnail.
    if (!all) loaded.exec();
    // Each iteration overwrites this counter, so the last opening's visible cell count is the one
    // reported.
    state.counters["cells"] = static_cast<double>(visible.size());
  }
  if (timedOut) state.SkipWithError("the grid did not fill in within 10 s");
  state.counters["masks"] = static_cast<double>(velmora::imaging::GetMaskList().size());
}

void BM_StylesDialogMasksFirstOpening(benchmark::State& state) {
  OpenUntilVisibleCellsLoaded(state, true);
}
// Wall-clock time is used because the loop mostly waits in the event loop, where CPU time would
// miss the thumbnail loading.
BENCHMARK(BM_StylesDialogMasksFirstOpening)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_StylesDialogMasksLaterOpening(benchmark::State& state) {
  OpenUntilVisibleCellsLoaded(state, false);
}
BENCHMARK(BM_StylesDialogMasksLaterOpening)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  // The third argument 0 keeps a platform the caller has already set; otherwise widgets render
  // offscreen. The QApplication must exist before any benchmark builds widgets.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
