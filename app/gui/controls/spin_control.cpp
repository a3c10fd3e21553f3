/*
 * Runs the spin button as a state machine held in pressed_. A left press on an arrow sets kUpper
 * or kLower and starts the delay timer. Leaving the control while pressed switches to kDragging,
 * and the left release returns to kNone and reports the step. timerEvent drives the hold repeat
 * with two QBasicTimers, and AbandonPress resets everything silently on disable or hide.
 */
#include "app/gui/controls/spin_control.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTimerEvent>

namespace velmora::gui::controls {

SpinControl::SpinControl(QWidget* parent)
    : framework::OwnControl({kIdlePicture, kHoverLowerPicture, kHoverUpperPicture, kUpperPressedPicture,
                  kLowerPressedPicture, kDraggingPicture, kDisabledPicture},
                 parent) {
  // A press takes the focus, so that an edit box being typed into commits first.
  setFocusPolicy(Qt::ClickFocus);
}

QSize SpinControl::sizeHint() const { return PictureSize(kIdlePicture, QSize(15, 22)); }

SpinControl::Part SpinControl::PartAt(QPoint position) const {
  if (!rect().contains(position)) return kNone;
  // Rows above height()/2 are upper: in a 22-high control rows 0 to 10 are upper and 11 to 21
  // lower.
  return position.y() < height() / 2 ? kUpper : kLower;
}

int SpinControl::CurrentPictureNumber() const {
  if (!isEnabled()) return kDisabledPicture;
  const bool inside = rect().contains(LastCursor());
  // A held arrow shows pressed only while the cursor is over the control, and a drag always shows
  // the drag picture.
  switch (pressed_) {
    case kUpper:
      return inside ? kUpperPressedPicture : kIdlePicture;
    case kLower:
      return inside ? kLowerPressedPicture : kIdlePicture;
    case kDragging:
      return kDraggingPicture;
    case kNone:
      break;
  }
  if (!IsHovered()) return kIdlePicture;
  switch (PartAt(LastCursor())) {
    case kUpper:
      return kHoverUpperPicture;
    case kLower:
      return kHoverLowerPicture;
    default:
      return kIdlePicture;
  }
}

void SpinControl::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  FillPanel(painter);
  DrawPicture(painter, 0, 0, CurrentPictureNumber());
}

void SpinControl::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || pressed_ != kNone) {
    event->ignore();
    return;
  }
  setFocus(Qt::MouseFocusReason);
  const Part part = PartAt(event->position().toPoint());
  if (part == kUpper || part == kLower) {
    pressed_ = part;
    ticks_ = 0;
    repeats_ = 0;
    autoRepeat_ = false;
    emit Notify(kPressCode, 0);
    // The receiver may have disabled or hidden the control.
    if (pressed_ == part) delayTimer_.start(kDelayInterval, Qt::PreciseTimer, this);
  }
  update();
}

void SpinControl::mouseMoveEvent(QMouseEvent* event) {
  const QPoint position = event->position().toPoint();
  const int globalY = event->globalPosition().toPoint().y();
  if (pressed_ == kUpper || pressed_ == kLower) {
    // Leaving the rectangle with an arrow held turns the press into a drag and stops any
    // repeating. The current screen height becomes the drag's starting point.
    if (!rect().contains(position)) {
      pressed_ = kDragging;
      setCursor(Qt::SizeVerCursor);
      StopTimers();
      dragHeight_ = globalY;
      haveDragHeight_ = true;
    }
  } else if (pressed_ == kDragging) {
    // Upward moves step positively: going from screen y 400 to 395 gives 400 - 395 = 5. With no
    // recorded height the step is 0.
    const int step = haveDragHeight_ ? dragHeight_ - globalY : 0;
    dragHeight_ = globalY;
    haveDragHeight_ = true;
    emit Notify(kStepCode, step);
  }
  update();
}

void SpinControl::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || pressed_ == kNone) {
    event->ignore();
    return;
  }
  // A release on an arrow steps once more even after repeating. After a drag the step is 0 because
  // the moves already reported the distance.
  const int step = pressed_ == kUpper ? 1 : pressed_ == kLower ? -1 : 0;
  if (pressed_ == kDragging) unsetCursor();
  StopTimers();
  pressed_ = kNone;
  haveDragHeight_ = false;
  update();
  emit Notify(kReleaseCode, step);
}

void SpinControl::timerEvent(QTimerEvent* event) {
  if (event->timerId() == delayTimer_.timerId()) {
    // Repeating starts after kDelayTicks ticks of kDelayInterval, that is 8 × 30 = 240 ms after
    // the press.
    if (++ticks_ >= kDelayTicks) {
      delayTimer_.stop();
      ticks_ = 0;
      repeatTimer_.start(kRepeatInterval, Qt::PreciseTimer, this);
    }
  } else if (event->timerId() == repeatTimer_.timerId()) {
    // One step every kTicksPerRepeat fast ticks, nominally 3 × 2 = 6 ms. The pressed_ check keeps
    // a tick that is already queued from stepping once a drag has begun.
    if (++repeats_ % kTicksPerRepeat == 0 && (pressed_ == kUpper || pressed_ == kLower)) {
      autoRepeat_ = true;
      emit Notify(kStepCode, pressed_ == kUpper ? 1 : -1);
    }
  } else {
    // Timer ids other than these two belong to the base control.
    framework::OwnControl::timerEvent(event);
  }
}

void SpinControl::StopTimers() {
  delayTimer_.stop();
  repeatTimer_.stop();
}

void SpinControl::AbandonPress() {
  if (pressed_ == kDragging) unsetCursor();
  StopTimers();
  pressed_ = kNone;
  haveDragHeight_ = false;
}

void SpinControl::changeEvent(QEvent* event) {
  if (event->type() == QEvent::EnabledChange && !isEnabled()) AbandonPress();
  framework::OwnControl::changeEvent(event);
}

void SpinControl::hideEvent(QHideEvent* event) {
  AbandonPress();
  framework::OwnControl::hideEvent(event);
}

}  // namespace velmora::gui::controls
