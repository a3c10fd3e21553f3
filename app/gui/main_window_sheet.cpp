// The main window's "Contact Sheet...": the dialog, the save dialog in the window's output
// format, and the sheet written with the writers' settings the window has handed over.
#include <QApplication>
#include <QFileInfo>
#include <cerrno>

#include "app/contact_sheet.h"
#include "app/gui/contact_sheet_dialog.h"
#include "app/gui/dialog_look.h"
#include "app/gui/main_window.h"
#include "app/image_source.h"
#include "app/message_box.h"
#include "app/render_pipeline.h"
#include "host/abi/raster_services.h"
#include "host/image_file_services.h"
#include "host/plugin_host.h"

namespace velmora::gui {

bool MainWindow::IsVideoOpen() const { return IsFileOpen() && app::IsSheetVideo(sourcePath_); }

void MainWindow::OnContactSheet() {
  if (!IsVideoOpen()) return;
  app::SheetSettings settings = sheetSettings_;
  if (askSheetSettings) {
    if (!askSheetSettings(settings)) return;
  } else {
    ContactSheetDialog dialog(this, settings);
    if (ExecWindowModal(dialog) != QDialog::Accepted) return;
    settings = dialog.Settings();
  }
  sheetSettings_ = settings;
  const QString path = AskSavePath();
  if (!path.isEmpty()) SaveContactSheetTo(path, settings);
}

bool MainWindow::SaveContactSheetTo(const QString& path, const app::SheetSettings& settings) {
  if (!IsVideoOpen() || RefusesOriginal(path)) return false;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  app::ContactSheet sheet = app::MakeContactSheet(sourcePath_, settings);
  QApplication::restoreOverrideCursor();
  if (sheet.picture == nullptr) {
    app::ShowMessageBox(app::kRenderCaption,
                        QString("Can't make a contact sheet of %1.\n%2")
                            .arg(QFileInfo(QString::fromStdString(sourcePath_)).fileName(),
                                 QString::fromStdString(sheet.error))
                            .toStdString(),
                        app::MessageIcon::kError);
    return false;
  }
  // The writers hold the window's settings of each format already; a failed write
  // leaves whatever file was there.
  errno = 0;
  const int32_t written = host::WriteImage(path.toStdString(), sheet.picture);
  const int writeError = errno;
  if (RasterServices* raster = host::Raster()) raster->FreeImage32(sheet.picture);
  if (written != 0) {
    TellWriteFailed(path, writeError);
    return false;
  }
  saveFolder_ = QFileInfo(path).absolutePath();
  return true;
}

}  // namespace velmora::gui
