// The main window's large preview: renders the job exactly as saving would, shrinks
// the result only when it does not fit, and shows the target box as guide lines that
// can be dragged to change the target size. When the result had to shrink, a small
// button in the bottom-right corner asks for the full-size view.
#pragma once

#include <QImage>
#include <QWidget>
#include <cstdint>
#include <string>

#include "app/gui/previews/view_options.h"

namespace velmora::gui::previews {

class MainPreview : public QWidget {
  Q_OBJECT

 public:
  // Drag kinds: what the pointer grabbed.
  enum Drag : int32_t {
    kNoDrag = 0,
    kLeftLine = 1,
    kRightLine = 2,
    kTopLine = 3,
    kBottomLine = 4,
    kTopLeft = 5,
    kTopRight = 6,
    kBottomLeft = 7,
    kBottomRight = 8,
  };
  // Hit-test answers.
  enum Hit : int32_t {
    kHitNothing = 0,
    kHitButton = 1,
    kHitLeft = 2,
    kHitRight = 3,
    kHitTop = 4,
    kHitBottom = 5,
    kHitTopLeft = 6,
    kHitTopRight = 7,
    kHitBottomLeft = 8,
    kHitBottomRight = 9,
  };

  MainPreview(ViewOptions* options, QWidget* parent);

  void SetSource(const std::string& path);
  // Renders the job again and repaints; called after every change that affects it.
  void Render();
  void SetProportionFlag(bool on) { proportion_ = on; }

  bool IsReduced() const { return reduced_; }
  QSize RenderedSize() const { return rendered_.size(); }
  const QImage& Rendered() const { return rendered_; }
  int32_t HitTest(QPoint point) const;

  // The target box in client pixels (the hit box of the guide lines).
  QRect TargetBox() const;

  // The new target size for a corner drag with the proportion kept: the pointer is
  // projected onto the box's diagonal in extended precision. bx and by are the
  // pointer's distances from the centre; w0 x h0 the target at the press.
  static void ProjectCornerDrag(int32_t w0, int32_t h0, int32_t bx, int32_t by, int32_t* width,
                                int32_t* height);

 signals:
  // A drag changed the target size (command code 0 to the main window).
  void Command(int code);
  // A command of the context menu (32795 load, 32796 save, 32797 options).
  void ContextCommand(int id);
  void FullSizeRequested(QString path);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  bool SourceExists() const;
  void UpdateCursor(int32_t hit);
  void DragTo(QPoint point);
  QRect ButtonRect() const;
  void RecomputeSmartCrops();

  ViewOptions* options_;
  std::string sourcePath_;
  QImage rendered_;
  bool reduced_ = false;
  bool proportion_ = true;

  int32_t drag_ = kNoDrag;
  int32_t grabX_ = 0, grabY_ = 0;
  int32_t startWidth_ = 0, startHeight_ = 0;
  bool buttonPressed_ = false;
  QPoint pointer_{-1, -1};

  QImage corners_[4];  // top-left, top-right, bottom-left, bottom-right
  QImage buttons_[3];  // normal, hovered, pressed
  QImage noPicture_;
};

}  // namespace velmora::gui::previews
