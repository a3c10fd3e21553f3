// The spin button: two arrows stacked in one small control. Pressing an arrow steps
// once at the release; holding it repeats; pulling the cursor out of the control turns
// the press into a vertical drag that steps by the cursor's movement in pixels.
#pragma once

#include <QBasicTimer>

#include "app/gui/framework/own_control.h"

namespace velmora::gui::controls {

class SpinControl : public framework::OwnControl {
  Q_OBJECT

 public:
  enum Part { kNone = 0, kUpper = 1, kLower = 2, kDragging = 3 };

  // Notification codes (as vertical-scroll codes).
  static constexpr int kPressCode = 16;
  static constexpr int kReleaseCode = 17;
  static constexpr int kStepCode = 18;

  // Built-in pictures by state.
  static constexpr int kIdlePicture = 153;
  static constexpr int kHoverLowerPicture = 154;
  static constexpr int kHoverUpperPicture = 155;
  static constexpr int kUpperPressedPicture = 156;
  static constexpr int kLowerPressedPicture = 152;
  static constexpr int kDraggingPicture = 150;
  static constexpr int kDisabledPicture = 183;

  // Timers: a slow one before repeating starts, a fast one while repeating.
  static constexpr int kDelayInterval = 30;  // ms
  static constexpr int kDelayTicks = 8;      // ticks before repeating
  static constexpr int kRepeatInterval = 2;  // ms
  static constexpr int kTicksPerRepeat = 3;  // fast ticks per step

  explicit SpinControl(QWidget* parent = nullptr);

  Part PressedPart() const { return pressed_; }
  bool IsRepeating() const { return autoRepeat_; }
  // The picture the control shows in its current state.
  int CurrentPictureNumber() const;
  // The arrow under a point of the control, or kNone outside it.
  Part PartAt(QPoint position) const;

  QSize sizeHint() const override;

 signals:
  // code 16 with step 0 at a press, 18 for each step while held or dragged, 17 at the
  // release with the arrow's step (+1 upper, -1 lower) or 0 after a drag.
  void Notify(int code, int step);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void timerEvent(QTimerEvent* event) override;
  void changeEvent(QEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void StopTimers();
  // Ends a press without telling anyone (the control went away or was disabled).
  void AbandonPress();

  Part pressed_ = kNone;
  int ticks_ = 0;
  bool autoRepeat_ = false;
  int repeats_ = 0;
  bool haveDragHeight_ = false;
  int dragHeight_ = 0;  // last cursor height on screen while dragging
  QBasicTimer delayTimer_;
  QBasicTimer repeatTimer_;
};

}  // namespace velmora::gui::controls
