// The crop dialog's large control: the whole picture fitted into the control, and a
// crop rectangle over it that the user draws, moves, or pulls by its corner and edge
// handles. The rectangle is kept in fractions of the picture, so it does not depend on
// the display scale. While locked (the crop follows the target's proportions), only the
// corners pull, and they keep the width-to-height ratio.
#pragma once

#include <QImage>
#include <QPointF>
#include <QRect>
#include <cstdint>
#include <memory>
#include <string>

#include "host/abi/dib_image.h"
#include "imaging/crop.h"
#include "app/gui/framework/own_control.h"

namespace velmora::gui::controls {

class CropFrameEditor : public framework::OwnControl {
  Q_OBJECT

 public:
  // Notification codes, as the spin control sends them.
  static constexpr int kDragStartCode = 16;
  static constexpr int kDragStepCode = 18;
  static constexpr int kDragEndCode = 17;

  enum Mode : int32_t {
    kNone = 0,
    kNewRect = 1,
    kMove = 2,
    kTopLeft = 3,
    kTopRight = 4,
    kBottomLeft = 5,
    kBottomRight = 6,
    kLeftEdge = 7,
    kTopEdge = 8,
    kRightEdge = 9,
    kBottomEdge = 10,
  };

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
  // What lies under a point: one of the modes a press there would start (1 picture,
  // 2 inside, 3 ... 10 handles) or 0.
  int32_t HitTest(QPoint point) const;
  int32_t DragMode() const { return mode_; }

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
  QPointF ToFractions(QPoint point) const;
  Qt::CursorShape CursorFor(int32_t hit) const;
  void DragTo(QPointF c);
  void StartLockedCorner(int32_t mode);
  void LockedCornerTo(QPointF c);
  void MoveBy(float dx, float dy);
  void Order();
  void DrawFrame(QPainter& painter, const QRect& r) const;

  bool locked_ = false;
  std::unique_ptr<DibImage, Freer> full_;
  QImage display_;

  imaging::CropRect rect_;
  imaging::CropRect pressRect_;
  QPointF pressPoint_;
  int32_t mode_ = kNone;
  bool keyDrag_ = false;

  // The locked corner drag: the corner that stays, the size at the press and which way
  // the dragged corner lies from it.
  QPointF fixed_;
  float w0_ = 0.0f;
  float h0_ = 0.0f;
  int sx_ = 1;
  int sy_ = 1;
};

}  // namespace velmora::gui::controls
