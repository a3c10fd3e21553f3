// The open dialog: the file dialog with a preview pane beside the file list, showing a
// small version of the selected picture and its width, height and bits per pixel.
#pragma once

#include <QFileDialog>
#include <QString>

class QGroupBox;
class QLabel;

namespace velmora::gui::previews {
class FilePreview;
}  // namespace velmora::gui::previews

namespace velmora::gui {

class OpenDialog : public QFileDialog {
  Q_OBJECT

 public:
  static constexpr const char* kTitle = "Open Files";

  explicit OpenDialog(QWidget* parent = nullptr);

  // What the dialog does when its selection changes: a path with a double quote
  // (several names typed) empties the pane and the text; any other path is shown.
  void OnSelection(const QString& path);

  previews::FilePreview* Preview() const { return preview_; }
  QLabel* FactsText() const { return facts_; }

 private:
  QGroupBox* group_ = nullptr;
  previews::FilePreview* preview_ = nullptr;
  QLabel* facts_ = nullptr;
};

// Shows the dialog modally; the chosen file's full path, or empty when cancelled.
QString RunOpenDialog(QWidget* parent, const QString& folder = {});

}  // namespace velmora::gui
