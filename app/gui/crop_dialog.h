// The Crop dialog: the crop frame editor over the whole picture, the cropped preview
// with and without the job's style, "Live Update" and "Full Size". It edits a private
// copy of the rectangle and writes it back to the picture's record only on OK.
#pragma once

#include <QDialog>
#include <memory>
#include <string>

#include "app/image_source.h"
#include "host/abi/dib_image.h"
#include "imaging/crop.h"

class QCheckBox;
class QLabel;
class QPushButton;

namespace velmora::gui::controls {
class CropFrameEditor;
}  // namespace velmora::gui::controls
namespace velmora::gui::previews {
class CropPreviewPane;
class StylePreviewPane;
}  // namespace velmora::gui::previews

namespace velmora::gui {

class CropDialog : public QDialog {
  Q_OBJECT

 public:
  // Object names of the dialog's own children.
  static constexpr const char* kEditorName = "CropEditor";
  static constexpr const char* kStylePreviewName = "PreviewWithStyle";
  static constexpr const char* kCropPreviewName = "PreviewWithoutStyle";
  static constexpr const char* kLiveUpdateName = "LiveUpdate";
  static constexpr const char* kFullSizeName = "FullSize";

  CropDialog(QWidget* parent, app::ImageSource& source);

  // The rectangle the dialog starts with: the one the selector names, or a centred
  // 80 % rectangle for an uncropped picture in manual mode.
  static imaging::CropRect StartingRect(const app::ImageSource& source);

  controls::CropFrameEditor* Editor() const { return editor_; }
  previews::CropPreviewPane* CropPreview() const { return cropPreview_; }
  previews::StylePreviewPane* StylePreview() const { return stylePreview_; }
  // What drag steps render from: the whole picture, or for a large one a reduced copy
  // of it no larger than kDragPictureSide each way.
  const DibImage* DragPicture() const;
  static constexpr int kDragPictureSide = 1600;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void LayOut();
  void OnEditor(int code);
  void OnFullSize();
  void OnOk();
  void RefreshPreviews();

  struct Freer {
    void operator()(DibImage* image) const;
  };

  app::ImageSource& source_;
  std::unique_ptr<DibImage, Freer> reduced_;
  controls::CropFrameEditor* editor_ = nullptr;
  previews::CropPreviewPane* cropPreview_ = nullptr;
  previews::StylePreviewPane* stylePreview_ = nullptr;
  QLabel* withStyleCaption_ = nullptr;
  QLabel* withoutStyleCaption_ = nullptr;
  QCheckBox* liveUpdate_ = nullptr;
  QPushButton* fullSize_ = nullptr;
  QPushButton* ok_ = nullptr;
  QPushButton* cancel_ = nullptr;
};

// Shows the dialog modally for the record; true when the user pressed OK (the record
// then holds the new rectangle).
bool RunCropDialog(QWidget* parent, app::ImageSource& source);

}  // namespace velmora::gui
