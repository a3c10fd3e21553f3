/*
 * Drives the application through its windows and writes a PNG picture of each. TakeScreenshots
 * opens the given picture in the main window, then builds each dialog in its own scope, grabs it
 * and closes it, counting the files that could not be written. The styles dialogs share one
 * resized sample that is freed after both. The watermark settings are changed for two pictures and
 * then restored. An icon written by WriteIcon into a temporary folder feeds the logo page and the
 * icon entry chooser; that folder lasts until the function returns.
 */
#include "app/gui/screenshots.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTimer>
#include <memory>

#include "app/gui/about_box.h"
#include "app/gui/avif_settings_dialog.h"
#include "app/gui/batch_window.h"
#include "app/gui/bmp_settings_dialog.h"
#include "app/gui/contact_sheet_dialog.h"
#include "app/gui/crop_dialog.h"
#include "app/gui/full_size_dialog.h"
#include "app/gui/gif_settings_dialog.h"
#include "app/gui/icon_entry_dialog.h"
#include "app/gui/insert_date_dialog.h"
#include "app/gui/jpeg_settings_dialog.h"
#include "app/gui/main_window.h"
#include "app/gui/open_dialog.h"
#include "app/gui/options_dialog.h"
#include "app/gui/png_settings_dialog.h"
#include "app/gui/styles_dialog.h"
#include "app/gui/watermarks/watermarks_dialog.h"
#include "app/gui/webp_settings_dialog.h"
#include "app/job_settings.h"
#include "app/source_resize.h"
#include "host/plugin_host.h"
#include "imaging/watermark/watermark_settings.h"
#include "app/gui/editors/mask_grid.h"

namespace velmora::gui {
namespace {

// Shows the window, lets it settle and paints it into a file.
bool Grab(QWidget& widget, const QString& path) {
  widget.show();
  QEventLoop settle;
  // The short local event loop lets queued show, layout and paint events run before the window is
  // grabbed.
  QTimer::singleShot(50, &settle, &QEventLoop::quit);
  settle.exec();
  return widget.grab().save(path, "PNG");
}

// An icon file of opaque 32-bit entries, each `picture` scaled to one of
// `sides`, for the icon entry chooser's picture.
bool WriteIcon(const QString& path, const QImage& picture, std::initializer_list<int> sides) {
  QByteArray bytes;
  // Little-endian writers, since the icon format stores its numbers that way.
  const auto put16 = [&](uint32_t v) { bytes.append(char(v & 0xFF)).append(char(v >> 8 & 0xFF)); };
  const auto put32 = [&](uint32_t v) { put16(v & 0xFFFF), put16(v >> 16); };
  // Icon header: a reserved zero, type 1 for an icon, then the entry count. Each directory entry
  // takes 16 bytes, so the first image starts at 6 + 16 × count, which is 54 for three sizes.
  put16(0), put16(1), put16(static_cast<uint32_t>(sides.size()));
  uint32_t offset = 6 + 16 * static_cast<uint32_t>(sides.size());
  for (int side : sides) {
    // Each image is a 40-byte header, 4 bytes per pixel, and a one-bit mask whose rows are padded
    // to 32 bits. For side 16 that is 40 + 1024 + 64 = 1128 bytes.
    const uint32_t size = 40 + side * side * 4 + (side + 31) / 32 * 4 * side;
    bytes.append(char(side)).append(char(side)).append(char(0)).append(char(0));
    put16(1), put16(32), put32(size), put32(offset);
    offset += size;
  }
  for (int side : sides) {
    const QImage scaled =
        picture.scaled(side, side, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
            .convertToFormat(QImage::Format_ARGB32);
    // The height is given doubled because it covers the colour rows and the mask rows together.
    put32(40), put32(side), put32(side * 2), put16(1), put16(32);
    for (int i = 0; i < 6; ++i) put32(0);
    // Rows are written bottom-up, with each pixel forced to full alpha.
    for (int y = side - 1; y >= 0; --y) {
      for (int x = 0; x < side; ++x) put32(scaled.pixel(x, y) | 0xFF000000u);
    }
    // An all-zero mask leaves every pixel shown.
    bytes.append(QByteArray((side + 31) / 32 * 4 * side, '\0'));
  }
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

}  // namespace

int TakeScreenshots(MainWindow& window, const QString& folder, const QString& picture) {
  QDir().mkpath(folder);
  int failures = 0;
  const auto shot = [&](QWidget& widget, const char* name) {
    // Every shot closes its widget whether or not the file was written.
    if (!Grab(widget, QDir(folder).filePath(name))) ++failures;
    widget.close();
  };

  window.OpenFile(picture);
  // The sharpen check box, found by its numeric object name, is clicked once before the main
  // window is grabbed.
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
    WebpSettingsDialog dialog(&window, output->webpQuality, output->webpLossless, source);
    shot(dialog, "webp-settings.png");
  }
  {
    AvifSettingsDialog dialog(&window, output->avifQuality, output->avifSpeed, source);
    shot(dialog, "avif-settings.png");
  }
  {
    ContactSheetDialog dialog(&window, app::SheetSettings{});
    shot(dialog, "contact-sheet.png");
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
  // The crop and styles pictures need a current source; without one they are left out and not
  // counted as failures.
  if (app::ImageSource* current = app::GetSourceList()->Current()) {
    CropDialog dialog(&window, *current);
    shot(dialog, "crop.png");
  }
  if (app::ImageSource* current = app::GetSourceList()->Current()) {
    const app::TargetSize* target = app::GetTargetSize();
    DibImage* sample =
        target ? app::ResizeSource(*current, target->width, target->height) : nullptr;
    for (int page : {0, 1}) {
      // Both pages get the same sample, which must outlive each dialog, so it is freed only after
      // the loop.
      StylesDialog dialog(&window, sample);
      dialog.SelectTab(page);
      dialog.show();
      // The mask grid fills in from the background loader; give it a moment.
      QEventLoop loaded;
      QObject::connect(dialog.Grid(), &editors::MaskGrid::VisibleCellsLoaded, &loaded,
                       &QEventLoop::quit);
      // The masks page waits until the grid reports its visible cells loaded or three seconds
      // pass; the styles page does not wait.
      QTimer::singleShot(page == 1 ? 3000 : 0, &loaded, &QEventLoop::quit);
      if (page == 1) loaded.exec();
      shot(dialog, page == 0 ? "styles-dialog-styles.png" : "styles-dialog-masks.png");
    }
    if (sample != nullptr) host::Raster()->FreeImage32(sample);
  }
  // An icon made from the window, for the logo page and the icon entry chooser.
  QTemporaryDir scratch;
  const QString icon = scratch.filePath("logo.ico");
  // A failed temporary folder or icon write counts as one failure and leaves out the logo settings
  // and the icon entry picture.
  const bool haveIcon = scratch.isValid() && WriteIcon(icon, window.grab().toImage(), {16, 32, 48});
  if (!haveIcon) ++failures;
  if (!source.empty()) {
    // The marks as a user would set them; the job's own settings are put back
    // after.
    imaging::watermark::WatermarkSettings* marks = imaging::watermark::GetWatermarkSettings();
    // The settings are copied whole and put back after the two watermark pictures, before the date
    // dialog is built.
    const imaging::watermark::WatermarkSettings kept = *marks;
    marks->watermarkText = "Velmora \u00A9 #yyyy";
    marks->dateSource = imaging::watermark::kDateNow;
    if (haveIcon) {
      marks->logoPath = icon.toStdString();
      // Index 2 of the three entries written, the same index IconEntryDialog is given below.
      marks->logoIconIndex = 2;
      marks->logoAnchor = imaging::watermark::kAnchorLeftTop;
    }
    {
      watermarks::WatermarksDialog dialog(&window, source);
      shot(dialog, "watermarks-text.png");
    }
    {
      watermarks::WatermarksDialog dialog(&window, source);
      dialog.ShowPage(watermarks::WatermarksDialog::kLogoTab);
      shot(dialog, "watermarks-logo.png");
    }
    *marks = kept;
    InsertDateDialog dialog(&window, source, imaging::watermark::kDateNow);
    shot(dialog, "insert-date.png");
  }
  if (haveIcon) {
    IconEntryDialog dialog(&window, icon.toStdString(), 2);
    shot(dialog, "icon-entry.png");
  }
  {
    // A batch of the opened picture and its folder, into a folder beside it.
    BatchChoices choices;
    // The output folder sits inside the temporary folder, so it is removed along with it.
    choices.outputFolder = scratch.filePath("thumbnails");
    choices.nameTemplate = "{name}-{n:3}";
    BatchWindow dialog(&window, choices);
    // Both the picture itself and its containing folder are queued.
    dialog.AddPaths(
        {QString::fromStdString(source), QFileInfo(QString::fromStdString(source)).path()});
    shot(dialog, "batch.png");
  }
  return failures;
}

}  // namespace velmora::gui
