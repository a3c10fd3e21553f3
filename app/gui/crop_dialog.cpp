/*
 * Builds the crop dialog: a frame editor over the whole picture, two previews and OK/Cancel,
 * placed by fixed offsets from the right and bottom edges. The constructor loads the picture into
 * the editor, makes a reduced copy of a large one and sets the starting rectangle. Drag steps then
 * re-render the crop preview from the reduced copy, and the drag's end renders from the whole
 * picture. The style preview always takes the crop preview's result. Only OK writes the rectangle
 * back into the source record.
 */
#include "app/gui/crop_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <algorithm>
#include <tuple>
#include <utility>

#include "app/gui/dialog_look.h"
#include "app/source_crop.h"
#include "host/image_file_services.h"
#include "imaging/quarter_turns.h"
#include "host/plugin_host.h"
#include "imaging/fit.h"
#include "app/gui/controls/crop_frame_editor.h"
#include "app/gui/framework/dialog_units.h"
#include "app/gui/framework/screen_fit.h"
#include "app/gui/previews/crop_preview_pane.h"
#include "app/gui/previews/style_preview_pane.h"
#include "app/gui/skin/skin_control.h"

namespace velmora::gui {
namespace {

// The wait cursor lasts exactly as long as the object, so it is restored on every return. Copying
// is disabled so that restoreOverrideCursor runs once.
class WaitCursor {
 public:
  WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~WaitCursor() { QApplication::restoreOverrideCursor(); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;
};

// The whole picture with the source's quarter turns (a video's chosen frame), or null.
DibImage* ReadWholePicture(const app::ImageSource& source) {
  RasterServices* raster = host::Raster();
  if (source.path.empty() || raster == nullptr) return nullptr;
  WaitCursor wait;
  DibImage* picture = nullptr;
  if (source.sourceKind == app::kSourceVideo) {
    picture = app::GrabVideoFrame(source);
  } else {
    // The error code is collected but not examined; a failed read shows only as a null result.
    int32_t err = 0;
    picture = host::ReadImage(source.path, nullptr, &err);
  }
  // The turns are applied only to a picture that was read successfully, before the editor receives
  // it.
  if (picture != nullptr) imaging::ApplyQuarterTurns(*raster, picture, source.quarterTurns);
  return picture;
}


constexpr int kMinimumWidth = 320;
constexpr int kMinimumHeight = 240;
constexpr int kStartWidth = 780;
constexpr int kStartHeight = 560;

// A child's place given by its edges, right and bottom exclusive.
QRect Edges(int left, int top, int right, int bottom) {
  // Negative spans clamp to zero, so a dialog narrower than an offset gives empty children:
  // Edges(10, 10, 5, 20) is 0 wide.
  return QRect(left, top, std::max(0, right - left), std::max(0, bottom - top));
}

// One side of the centred 80 % rectangle, with integer halves.
std::pair<float, float> EightyPercent(int32_t side) {
  // A zero or negative side yields the whole span, 0 to 1.
  if (side <= 0) return {0.0f, 1.0f};
  // For side 1000, d is 800 / 2 = 400, giving 100/1000 and 900/1000. For side 101, d is int(80.8)
  // / 2 = 40, giving 10/101 and 90/101.
  const int32_t d = static_cast<int32_t>(static_cast<long double>(side) * 0.8) / 2;
  const long double whole = side;
  return {static_cast<float>((side / 2 - d) / whole), static_cast<float>((side / 2 + d) / whole)};
}

}  // namespace

imaging::CropRect CropDialog::StartingRect(const app::ImageSource& source) {
  // Smart mode starts from the stored smart rectangle, and every other mode from the manual one.
  imaging::CropRect rect =
      source.cropSelector == app::kCropSmart ? source.smartRect : source.manualRect;
  if (source.cropSelector == app::kCropManual && imaging::IsWholePicture(rect)) {
    // The stored picture size, as the record keeps it (not turned).
    std::tie(rect.left, rect.right) = EightyPercent(source.info.width);
    std::tie(rect.top, rect.bottom) = EightyPercent(source.info.height);
  }
  return rect;
}

CropDialog::CropDialog(QWidget* parent, app::ImageSource& source)
    : QDialog(parent), source_(source) {
  setObjectName("136");
  setWindowTitle("Crop");
  setFont(framework::DialogFont8());
  setMinimumSize(kMinimumWidth, kMinimumHeight);
  resize(kStartWidth, kStartHeight);

  editor_ = new controls::CropFrameEditor(this);
  editor_->setObjectName(kEditorName);
  withStyleCaption_ = new QLabel("Preview with style:", this);
  withoutStyleCaption_ = new QLabel("Preview without style:", this);
  stylePreview_ = new previews::StylePreviewPane(this);
  stylePreview_->setObjectName(kStylePreviewName);
  cropPreview_ = new previews::CropPreviewPane(this);
  cropPreview_->setObjectName(kCropPreviewName);
  liveUpdate_ = new QCheckBox("Live Update", this);
  liveUpdate_->setObjectName(kLiveUpdateName);
  liveUpdate_->setChecked(true);
  fullSize_ = new QPushButton("Full Size", this);
  fullSize_->setObjectName(kFullSizeName);
  fullSize_->setAutoDefault(false);
  ok_ = new QPushButton("OK", this);
  ok_->setObjectName("1");
  ok_->setDefault(true);
  cancel_ = new QPushButton("Cancel", this);
  cancel_->setObjectName("2");
  cancel_->setAutoDefault(false);
  // Kept from the batch layout of this dialog; a single picture needs none of them.
  for (const char* text : {"Width:", "Height:"}) (new QLabel(text, this))->hide();
  (new QLineEdit(this))->hide();
  (new QLineEdit(this))->hide();
  (new QPushButton("<< Previous Image", this))->hide();
  (new QPushButton("Next Image >>", this))->hide();

  connect(editor_, &controls::CropFrameEditor::Notify, this, [this](int code) { OnEditor(code); });
  connect(fullSize_, &QPushButton::clicked, this, [this] { OnFullSize(); });
  connect(ok_, &QPushButton::clicked, this, [this] { OnOk(); });
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);

  skin::SkinControl::SkinDialog(this);
  framework::FitOnScreen(this);
  // The skin writes texts white for its blue panels; this dialog is button-face grey.
  liveUpdate_->setStyleSheet("QCheckBox { color: palette(button-text); }");
  LayOut();
  // The editor is locked in every mode except manual.
  editor_->SetLocked(source_.cropSelector != app::kCropManual);
  editor_->SetPicture(ReadWholePicture(source_));
  // Copying a camera-sized crop for every mouse step cannot keep up with the mouse; the
  // steps work from a reduced copy and the release from the whole picture.
  const DibImage* full = editor_->FullPicture();
  RasterServices* raster = host::Raster();
  // A reduced copy is made only when a side exceeds kDragPictureSide. Otherwise reduced_ stays
  // empty and DragPicture falls back to the full picture.
  if (full != nullptr && raster != nullptr &&
      (Width(full) > kDragPictureSide || Height(full) > kDragPictureSide)) {
    reduced_.reset(
        imaging::FitAndResample(*raster, full, kDragPictureSide, kDragPictureSide, false));
  }
  editor_->SetRect(StartingRect(source_));
  RefreshPreviews();
  editor_->setFocus();
}

void CropDialog::Freer::operator()(DibImage* image) const {
  if (RasterServices* raster = host::Raster()) raster->FreeImage32(image);
}

const DibImage* CropDialog::DragPicture() const {
  return reduced_ ? reduced_.get() : editor_->FullPicture();
}

void CropDialog::LayOut() {
  const int w = width(), h = height();
  // For the 780 by 560 start size the editor is 530 by 533. The right column is 210 wide, starting
  // at x 555.
  editor_->setGeometry(Edges(10, 10, w - 240, h - 17));
  ok_->setGeometry(Edges(w - 200, h - 37, w - 120, h - 13));
  cancel_->setGeometry(Edges(w - 110, h - 37, w - 30, h - 13));
  withStyleCaption_->setGeometry(Edges(w - 225, 8, w - 15, 24));
  stylePreview_->setGeometry(Edges(w - 225, 26, w - 15, 206));
  withoutStyleCaption_->setGeometry(Edges(w - 225, 215, w - 15, 231));
  cropPreview_->setGeometry(Edges(w - 225, 233, w - 15, 413));
  liveUpdate_->setGeometry(Edges(w - 210, 424, w - 100, 440));
  fullSize_->setGeometry(Edges(w - 95, 420, w - 15, 444));
}

void CropDialog::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  LayOut();
}

void CropDialog::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().color(QPalette::Button));
}

void CropDialog::RefreshPreviews() {
  // Render must come first because the style preview is fed its result. Here the whole picture is
  // rendered with the last argument true, while drag steps pass false.
  cropPreview_->Render(editor_->FullPicture(), source_.cropSelector, editor_->Rect(), true);
  stylePreview_->SetPicture(cropPreview_->Result());
}

void CropDialog::OnEditor(int code) {
  // With Live Update off, drag steps render nothing and the preview catches up at the drag's end.
  // Other codes are ignored.
  if (code == controls::CropFrameEditor::kDragStepCode && liveUpdate_->isChecked()) {
    // The fast resampler keeps up with the mouse; the release renders properly.
    cropPreview_->Render(DragPicture(), source_.cropSelector, editor_->Rect(), false);
  } else if (code == controls::CropFrameEditor::kDragEndCode) {
    RefreshPreviews();
  }
}

void CropDialog::OnFullSize() {
  if (source_.cropSelector == app::kCropManual) {
    // Manual mode resets to a default-constructed rectangle. Modes other than manual and smart
    // keep the frame and only refresh.
    editor_->SetRect(imaging::CropRect{});
  } else if (source_.cropSelector == app::kCropSmart) {
    // Worked out on a copy: the record changes only on OK.
    app::ImageSource scratch = source_;
    app::ComputeSmartCrop(scratch);
    editor_->SetRect(scratch.smartRect);
  }
  RefreshPreviews();
}

void CropDialog::OnOk() {
  imaging::CropRect rect = editor_->Rect();
  // Crossed edges are swapped, so a left of 0.7 and a right of 0.2 are stored as 0.2 and 0.7.
  if (rect.left > rect.right) std::swap(rect.left, rect.right);
  if (rect.top > rect.bottom) std::swap(rect.top, rect.bottom);
  // Smart mode stores into smartRect, and every other mode into manualRect.
  if (source_.cropSelector == app::kCropSmart) {
    source_.smartRect = rect;
  } else {
    source_.manualRect = rect;
  }
  accept();
}

bool RunCropDialog(QWidget* parent, app::ImageSource& source) {
  CropDialog dialog(parent, source);
  // Returns true only for OK. Cancel or closing the window rejects and leaves the source record as
  // it was.
  return ExecWindowModal(dialog) == QDialog::Accepted;
}

}  // namespace velmora::gui
