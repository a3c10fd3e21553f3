// The crop dialog's large control: the whole picture fitted into the control, and a
// crop rectangle over it that the user draws, moves, or pulls by its corner and edge
// handles. The rectangle is kept in fractions of the picture, so it does not depend on
// the display scale. While locked (the crop follows the target's proportions), only the
// corners pull, and they keep the width-to-height ratio.
#pragma once

#include <QImage>
#include <QRect>
#include <cstdint>
#include <memory>
#include <string>

#include "host/abi/dib_image.h"
#include "imaging/crop.h"
#include "imaging/crop_frame.h"
#include "app/gui/framework/own_control.h"

namespace velmora::gui::controls {

class CropFrameEditor : public framework::OwnControl {
  Q_OBJECT

 public:
  // Notification codes, as the spin control sends them.
  static constexpr int kDragStartCode = 16;
  static constexpr int kDragStepCode = 18;
  static constexpr int kDragEndCode = 17;

  explicit CropFrameEditor(QWidget* parent = nullptr);
  ~CropFrameEditor() override;

  // The whole picture to crop, as turned for display; the editor takes it. Null (a
  // picture that could not be read) leaves the editor empty.
  void SetPicture(DibImage* picture);
  void SetLocked(bool locked) { locked_ = locked; }

  void SetRect(const imaging::CropRect& rect);
  const imaging::CropRect& Rect() const { return rect_; }

  bool IsLocked() const;
  // The whole picture as read and turned (null before a successful load).
  const DibImage* FullPicture() const { return full_.get(); }
  // Where the display picture lies and where the rectangle lies on screen.
  QRect PicturePlacement() const;
  QRect ScreenRect() const;
  // What lies under a point: what a press there would hold.
  imaging::CropGrip HitTest(QPoint point) const;
  imaging::CropGrip DragMode() const { return drag_.grip; }

 signals:
  void Notify(int code);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;

 private:
  struct Freer {
    void operator()(DibImage* image) const;
  };

  void LayOut();
  imaging::CropPoint ToFractions(QPoint point) const;
  Qt::CursorShape CursorFor(imaging::CropGrip hit) const;
  void DrawFrame(QPainter& painter, const QRect& r) const;

  bool locked_ = false;
  std::unique_ptr<DibImage, Freer> full_;
  QImage display_;

  imaging::CropRect rect_;
  imaging::CropDrag drag_;  // its grip is kNone between drags
  bool keyDrag_ = false;
};

}  // namespace velmora::gui::controls
