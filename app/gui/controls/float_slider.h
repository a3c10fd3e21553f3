// A horizontal slider over a range of 32-bit floats, with a thumb that is dragged or
// jumps a fifth of the track towards a click.
#pragma once

#include <QImage>
#include <QRect>

#include "app/gui/framework/own_control.h"

namespace velmora::gui::controls {

class FloatSlider : public framework::OwnControl {
  Q_OBJECT

 public:
  // Notification codes (as horizontal-scroll codes).
  static constexpr int kPressCode = 16;
  static constexpr int kReleaseCode = 17;
  static constexpr int kDragCode = 18;

  static constexpr int kTrackPicture = 168;
  static constexpr int kDraggingThumbPicture = 169;
  static constexpr int kThumbPicture = 170;
  static constexpr int kHoverThumbPicture = 172;

  static constexpr int kTrackInset = 5;  // pixels left and right of the track
  static constexpr int kTrackHeight = 7;

  explicit FloatSlider(QWidget* parent = nullptr);

  float Value() const { return value_; }
  void SetValue(float value);
  float Minimum() const { return minimum_; }
  float Maximum() const { return maximum_; }
  void SetRange(float minimum, float maximum);
  void SetMinimum(float minimum) { SetRange(minimum, maximum_); }
  void SetMaximum(float maximum) { SetRange(minimum_, maximum); }
  bool IsShading() const { return shading_; }
  void SetShading(bool shading);
  bool IsDragging() const { return dragging_; }

  // Geometry, in the control's coordinates.
  QRect TrackRect() const;
  int PositionOf(float value) const;  // x of a value on the track
  float ValueAt(int x) const;         // value at a horizontal position, within the range
  QRect ThumbRect() const;            // the thumb at the current value
  int CurrentThumbPicture() const;

  QSize sizeHint() const override;

 signals:
  // 16 when a press neither hits the thumb nor moves it, 18 while the thumb is dragged,
  // 17 after a click-jump and at every release.
  void Notify(int code);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  // The track picture stretched to `trackWidth` and tinted towards the panel colour.
  QImage BuildTrackPicture(int trackWidth) const;

  float value_ = 0.5f;
  float minimum_ = 0.0f;
  float maximum_ = 1.0f;
  bool dragging_ = false;
  bool shading_ = true;
  QImage trackPicture_;
  int trackPictureWidth_ = -1;
};

}  // namespace velmora::gui::controls
