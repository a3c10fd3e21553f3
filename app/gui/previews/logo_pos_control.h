// The logo page's preview: both marks on the job's picture, and the logo moved by the
// pointer so that its centre follows it (its left edge, across, for the centred anchors
// at the bottom and top).
#pragma once

#include "app/gui/previews/mark_pos_control.h"

namespace velmora::gui::previews {

class LogoPosControl : public MarkPosControl {
  Q_OBJECT

 public:
  static constexpr int kId = 1234;
  static constexpr QColor kGround{215, 215, 221};

  explicit LogoPosControl(QWidget* parent = nullptr);

  // The logo offsets for a pointer at (a, b) on a picture of W x H, for a logo of w x h.
  static QPoint OffsetsFor(int32_t anchor, QPoint at, int32_t pictureWidth, int32_t pictureHeight,
                           int32_t logoWidth, int32_t logoHeight);

 protected:
  int32_t Anchor() const override { return Marks().logoAnchor; }
  void SetOffsetsAt(QPoint at) override;
  bool CanDrag() const override { return !Marks().logoPath.empty(); }
};

}  // namespace velmora::gui::previews
