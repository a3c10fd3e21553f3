// The proportion lock: a toggle that changes only when the press ends inside it.
#pragma once

#include "app/gui/framework/own_control.h"

namespace velmora::gui::controls {

class LockControl : public framework::OwnControl {
  Q_OBJECT

 public:
  // Built-in pictures: locked, then unlocked.
  static constexpr int kLockedPicture = 177;
  static constexpr int kLockedHoverPicture = 178;
  static constexpr int kLockedPressedPicture = 176;
  static constexpr int kLockedDisabledPicture = 175;
  static constexpr int kUnlockedPicture = 181;
  static constexpr int kUnlockedHoverPicture = 180;
  static constexpr int kUnlockedPressedPicture = 182;
  static constexpr int kUnlockedDisabledPicture = 179;

  explicit LockControl(QWidget* parent = nullptr);

  bool IsLocked() const { return locked_; }
  void SetLocked(bool locked);
  bool IsPressed() const { return pressed_; }
  int CurrentPictureNumber() const;

  QSize sizeHint() const override;

 signals:
  // The command notification (code 0), sent after the flag changed by a click.
  void Notify();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  bool locked_ = true;
  bool pressed_ = false;
};

}  // namespace velmora::gui::controls
