#include "app/gui/screenshots.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QPixmap>
#include <QTimer>
#include <memory>

#include "app/gui/about_box.h"
#include "app/gui/bmp_settings_dialog.h"
#include "app/gui/crop_dialog.h"
#include "app/gui/full_size_dialog.h"
#include "app/gui/gif_settings_dialog.h"
#include "app/gui/jpeg_settings_dialog.h"
#include "app/gui/main_window.h"
#include "app/gui/open_dialog.h"
#include "app/gui/options_dialog.h"
#include "app/gui/png_settings_dialog.h"
#include "app/job_settings.h"

namespace velmora::gui {
namespace {

// Shows the window, lets it settle and paints it into a file.
bool Grab(QWidget& widget, const QString& path) {
  widget.show();
  QEventLoop settle;
  QTimer::singleShot(50, &settle, &QEventLoop::quit);
  settle.exec();
  return widget.grab().save(path, "PNG");
}

}  // namespace

int TakeScreenshots(MainWindow& window, const QString& folder, const QString& picture) {
  QDir().mkpath(folder);
  int failures = 0;
  const auto shot = [&](QWidget& widget, const char* name) {
    if (!Grab(widget, QDir(folder).filePath(name))) ++failures;
    widget.close();
  };

  window.OpenFile(picture);
  if (auto* sharpen = window.findChild<QCheckBox*>(QString::number(kIdSharpen))) sharpen->click();
  if (!Grab(window, QDir(folder).filePath("main-window.png"))) ++failures;

  const std::string source = window.SourcePath();
  const app::OutputFormatSettings* output = app::GetOutputFormatSettings();
  {
    JpegSettingsDialog dialog(&window, output->jpegQuality, source);
    shot(dialog, "jpeg-settings.png");
  }
  {
    GifSettingsDialog dialog(&window, output->gifColours, source);
    shot(dialog, "gif-settings.png");
  }
  {
    PngSettingsDialog dialog(&window, output->pngColourMode, output->pngInterlaced,
                             output->pngFourth, source);
    shot(dialog, "png-settings.png");
  }
  {
    BmpSettingsDialog dialog(&window, output->bmpBits, source);
    shot(dialog, "bmp-settings.png");
  }
  {
    OptionsDialog dialog(&window, app::GetSharpenSettings()->opacity);
    shot(dialog, "options.png");
  }
  {
    AboutBox dialog(&window);
    shot(dialog, "about.png");
  }
  {
    FullSizeDialog dialog(&window, source);
    shot(dialog, "full-size-view.png");
  }
  {
    OpenDialog dialog(&window);
    const QFileInfo chosen(picture);
    dialog.setDirectory(chosen.absolutePath());
    dialog.selectFile(chosen.fileName());
    dialog.OnSelection(chosen.absoluteFilePath());
    shot(dialog, "open-dialog.png");
  }
  if (app::ImageSource* current = app::GetSourceList()->Current()) {
    CropDialog dialog(&window, *current);
    shot(dialog, "crop.png");
  }
  return failures;
}

}  // namespace velmora::gui
