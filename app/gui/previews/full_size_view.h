// The full-size view's only child: the finished result at its real size, centred on
// the style background colour inside a sunken edge. A result larger than the view opens
// fitted to it; 1 (or Ctrl with the wheel up) shows it pixel for pixel with scroll bars
// and panning by dragging, 0 (or Ctrl with the wheel down) fits it again. A left click
// that does not pan ends the window.
#pragma once

#include <QImage>
#include <QPoint>
#include <QSize>
#include <string>

#include "app/gui/framework/own_control.h"

class QScrollBar;

namespace velmora::gui::previews {

class FullSizeView : public framework::OwnControl {
  Q_OBJECT

 public:
  // Renders the job for `sourcePath` at once, as saving would, without fitting.
  FullSizeView(const std::string& sourcePath, QWidget* parent);

  bool HasPicture() const { return !picture_.isNull(); }
  // The rendered picture's size; empty without a picture.
  QSize PictureSize() const { return picture_.size(); }
  const QImage& Picture() const { return picture_; }

  // Fitted: the whole picture in the view, reduced when it is larger. Otherwise one
  // picture pixel per screen pixel, scrolled to ScrollPosition().
  void SetFitted(bool fitted);
  bool IsFitted() const { return fitted_; }
  // The scale the picture is shown at (1 pixel for pixel).
  double ShownScale() const;
  QPoint ScrollPosition() const;
  QScrollBar* HorizontalBar() const { return horizontal_; }
  QScrollBar* VerticalBar() const { return vertical_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void Render();
  // Shows or hides the scroll bars and sets their ranges for the view's size.
  void UpdateBars();
  // The part of the view the picture is shown in (less the scroll bars).
  QRect PictureArea() const;
  // 1:1 with the picture point under `anchor` (view pixels) kept under it.
  void ShowActualSize(QPoint anchor);

  std::string sourcePath_;
  QImage picture_;
  bool fitted_ = true;
  QScrollBar* horizontal_ = nullptr;
  QScrollBar* vertical_ = nullptr;
  bool pressed_ = false;
  bool panned_ = false;
  QPoint pressAt_;
  QPoint scrollAtPress_;
};

}  // namespace velmora::gui::previews
