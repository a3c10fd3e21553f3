/*
 * Opens the settings dialog that the chosen window format names, seeds it from the shared output
 * format settings, and copies the values back only when the dialog is accepted. It then pushes the
 * stored values to the host writer for that format. The format table, not the index itself,
 * decides which dialog opens. A format whose dialog kind is none returns false without showing
 * anything.
 */
#include "app/gui/format_settings.h"

#include "app/gui/avif_settings_dialog.h"
#include "app/gui/bmp_settings_dialog.h"
#include "app/gui/dialog_look.h"
#include "app/gui/gif_settings_dialog.h"
#include "app/gui/jpeg_settings_dialog.h"
#include "app/gui/png_settings_dialog.h"
#include "app/gui/webp_settings_dialog.h"
#include "app/job/output_formats.h"
#include "app/job_settings.h"
#include "host/image_file_services.h"

namespace velmora::gui {

bool RunFormatSettings(QWidget* parent, int32_t formatIndex, const std::string& sourcePath) {
  app::OutputFormatSettings* settings = app::GetOutputFormatSettings();
  // Without the shared settings there is nothing to seed or store, so no dialog opens and the
  // result is false.
  if (settings == nullptr) return false;

  // An index the format table does not know gives null and the same false result.
  const job::OutputFormat* format = job::WindowFormat(formatIndex);
  if (format == nullptr) return false;
  bool confirmed = false;
  switch (format->dialog) {
    case job::SettingsDialog::kJpeg: {
      JpegSettingsDialog dialog(parent, settings->jpegQuality, sourcePath);
      confirmed = ExecWindowModal(dialog) == QDialog::Accepted;
      if (confirmed) settings->jpegQuality = dialog.Quality();
      // Runs after either button, so on Cancel the writer is handed the unchanged stored quality
      // again.
      host::SetJpegQuality(settings->jpegQuality);
      break;
    }
    case job::SettingsDialog::kGif: {
      GifSettingsDialog dialog(parent, settings->gifColours, sourcePath);
      confirmed = ExecWindowModal(dialog) == QDialog::Accepted;
      if (confirmed) settings->gifColours = dialog.Colours();
      host::SetGifColours(settings->gifColours);
      break;
    }
    case job::SettingsDialog::kPng: {
      // pngFourth goes into the dialog and on to the writer but is not read back from the dialog,
      // so only the colour mode and interlacing can change here.
      PngSettingsDialog dialog(parent, settings->pngColourMode, settings->pngInterlaced,
                               settings->pngFourth, sourcePath);
      confirmed = ExecWindowModal(dialog) == QDialog::Accepted;
      if (confirmed) {
        settings->pngColourMode = dialog.ColourMode();
        settings->pngInterlaced = dialog.Interlaced();
      }
      host::SetPngSettings(settings->pngColourMode, settings->pngInterlaced, settings->pngFourth);
      break;
    }
    case job::SettingsDialog::kBmp: {
      BmpSettingsDialog dialog(parent, settings->bmpBits, sourcePath);
      confirmed = ExecWindowModal(dialog) == QDialog::Accepted;
      if (confirmed) settings->bmpBits = dialog.Bits();
      host::SetBmpBits(settings->bmpBits);
      break;
    }
    case job::SettingsDialog::kWebp: {
      WebpSettingsDialog dialog(parent, settings->webpQuality, settings->webpLossless, sourcePath);
      confirmed = ExecWindowModal(dialog) == QDialog::Accepted;
      if (confirmed) {
        settings->webpQuality = dialog.Quality();
        settings->webpLossless = dialog.Lossless();
      }
      host::SetWebpSettings(settings->webpQuality, settings->webpLossless);
      break;
    }
    case job::SettingsDialog::kAvif: {
      AvifSettingsDialog dialog(parent, settings->avifQuality, settings->avifSpeed, sourcePath);
      confirmed = ExecWindowModal(dialog) == QDialog::Accepted;
      if (confirmed) {
        settings->avifQuality = dialog.Quality();
        settings->avifSpeed = dialog.Speed();
      }
      host::SetAvifSettings(settings->avifQuality, settings->avifSpeed);
      break;
    }
    case job::SettingsDialog::kNone:
      break;  // TGA has no settings dialog
  }
  return confirmed;
}

}  // namespace velmora::gui
