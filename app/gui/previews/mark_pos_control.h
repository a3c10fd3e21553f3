// What the two watermark position previews share: the picture the render pipeline makes
// before its watermark step, both marks stamped on a copy of it exactly as saving stamps
// them (logo first, text over it), scroll bars when the picture is larger than the
// control, and a drag that turns the pointer into one mark's offsets.
#pragma once

#include <QAbstractScrollArea>
#include <QColor>
#include <QPoint>
#include <string>

#include "host/abi/dib_image.h"
#include "imaging/watermark/watermark_services.h"
#include "imaging/watermark/watermark_settings.h"

namespace velmora::gui::previews {

class MarkPosControl : public QAbstractScrollArea {
  Q_OBJECT

 public:
  // Blank pixels kept around the picture on every side when it scrolls.
  static constexpr int kImageMargin = 10;
  // Scroll steps of the arrows.
  static constexpr int kLineStep = 25;
  // Neither side of the client may be this small or smaller for a picture to be built.
  static constexpr int kSmallestClient = 24;

  MarkPosControl(QColor ground, QWidget* parent);
  ~MarkPosControl() override;

  // The control's own copy of both marks' settings; the page fills every field before
  // the first redraw. The date source is always read from the process-wide record.
  imaging::watermark::WatermarkSettings& Marks() { return marks_; }
  const imaging::watermark::WatermarkSettings& Marks() const { return marks_; }

  void SetSourcePath(const std::string& path) { sourcePath_ = path; }
  const std::string& SourcePath() const { return sourcePath_; }

  // Builds the picture the render pipeline makes before stamping watermarks. Needs a
  // source path, a target size and a client larger than kSmallestClient each way;
  // false (and no picture) otherwise.
  bool BuildBaseImage();

  // Reads and prepares the logo of Marks(); false when the path is set but gives no
  // picture (unreadable file, no usable icon entry). An empty path drops the logo.
  bool LoadLogo();
  bool HasLogo() const { return logo_ != nullptr; }
  int LogoWidth() const;
  int LogoHeight() const;

  // Stamps the marks onto a fresh copy of the base picture; repaints when asked.
  void Redraw(bool repaint = true);
  // Scrolls so that the part of the picture the mark is anchored to is visible.
  void ScrollToAnchor();

  const DibImage* Base() const { return base_; }
  const DibImage* Working() const { return working_; }
  bool IsDragging() const { return dragging_; }

  // Where the picture's top-left corner is drawn in the viewport.
  QPoint ImageOrigin() const;
  // A viewport position as a position on the picture.
  QPoint ToImage(QPoint viewportPoint) const { return viewportPoint - ImageOrigin(); }

 signals:
  // After every drag step; the mark's offsets in Marks() are the new ones.
  void Dragged();

 protected:
  // The anchor of the mark this control moves.
  virtual int32_t Anchor() const = 0;
  // Sets the moved mark's offsets for a pointer at `at` on the picture.
  virtual void SetOffsetsAt(QPoint at) = 0;
  // Whether a drag may start (the logo control needs a logo path).
  virtual bool CanDrag() const { return true; }

  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;

  void UpdateScrollRanges();
  void DragTo(QPoint viewportPoint);

 private:
  void FreeImages();
  void FreeLogo();

  QColor ground_;
  imaging::watermark::WatermarkSettings marks_;
  std::string sourcePath_;
  imaging::watermark::WatermarkServices services_;
  DibImage* base_ = nullptr;
  DibImage* working_ = nullptr;
  DibImage* logo_ = nullptr;  // prepared: opacity-scaled copy or relief map
  bool dragging_ = false;
};

}  // namespace velmora::gui::previews
