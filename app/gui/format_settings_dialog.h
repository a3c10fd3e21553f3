// What the four format settings dialogs share: the modal frame with "OK" and "Cancel",
// the skin of the main window, and the hidden format preview that is told the source
// and every value the user picks.
#pragma once

#include <QDialog>
#include <QString>
#include <cstdint>
#include <string>

class QPushButton;

namespace velmora::gui::previews {
class FormatPreview;
}  // namespace velmora::gui::previews

namespace velmora::gui {

class FormatSettingsDialog : public QDialog {
  Q_OBJECT

 public:
  previews::FormatPreview* Preview() const { return preview_; }
  QPushButton* OkButton() const { return ok_; }
  QPushButton* CancelButton() const { return cancel_; }

 protected:
  // A dialog of width x height dialog units; "OK" and "Cancel" stacked at the right.
  FormatSettingsDialog(QWidget* parent, const QString& caption, int width, int height,
                       int32_t format, const std::string& sourcePath);

  // Gives the preview its source; call once the values are in place.
  void StartPreview();
  // Remakes the preview after a value changed (the subclass set it on the preview).
  void RefreshPreview();

 private:
  std::string sourcePath_;
  previews::FormatPreview* preview_;
  QPushButton* ok_;
  QPushButton* cancel_;
};

}  // namespace velmora::gui
