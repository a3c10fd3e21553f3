/*
 * Shows one of eight pictures, chosen from the locked flag and the enabled, pressed and hovered
 * states. A left press sets pressed_, and the left release flips the flag only when it lands
 * inside the control. While pressed, the pressed picture shows only with the cursor inside, so
 * dragging out displays the plain picture as a sign that the release will not toggle.
 */
#include "app/gui/controls/lock_control.h"

#include <QMouseEvent>
#include <QPainter>

namespace velmora::gui::controls {

LockControl::LockControl(QWidget* parent)
    : framework::OwnControl({kLockedPicture, kLockedHoverPicture, kLockedPressedPicture,
                  kLockedDisabledPicture, kUnlockedPicture, kUnlockedHoverPicture,
                  kUnlockedPressedPicture, kUnlockedDisabledPicture},
                 parent) {}

QSize LockControl::sizeHint() const { return PictureSize(kLockedPicture, QSize(23, 23)); }

void LockControl::SetLocked(bool locked) {
  locked_ = locked;
  update();
}

int LockControl::CurrentPictureNumber() const {
  if (!isEnabled()) return locked_ ? kLockedDisabledPicture : kUnlockedDisabledPicture;
  if (pressed_ && rect().contains(LastCursor())) {
    return locked_ ? kLockedPressedPicture : kUnlockedPressedPicture;
  }
  // Hover shows only without a press, so a press dragged out does not change to the hover picture.
  if (!pressed_ && IsHovered()) return locked_ ? kLockedHoverPicture : kUnlockedHoverPicture;
  return locked_ ? kLockedPicture : kUnlockedPicture;
}

void LockControl::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  FillPanel(painter);
  DrawPictureCentred(painter, CurrentPictureNumber());
}

void LockControl::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    event->ignore();
    return;
  }
  pressed_ = true;
  update();
}

void LockControl::mouseMoveEvent(QMouseEvent*) { update(); }

void LockControl::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !pressed_) {
    event->ignore();
    return;
  }
  const bool inside = rect().contains(event->position().toPoint());
  if (inside) locked_ = !locked_;
  pressed_ = false;
  update();
  // The signal follows the toggle and fires only when the flag changed, so receivers read the new
  // IsLocked().
  if (inside) emit Notify();
}

void LockControl::changeEvent(QEvent* event) {
  // A disabled widget receives no release, so pressed_ is cleared here or it would stay set after
  // re-enabling.
  if (event->type() == QEvent::EnabledChange && !isEnabled()) pressed_ = false;
  framework::OwnControl::changeEvent(event);
}

}  // namespace velmora::gui::controls
