// The text page's preview: both marks on the job's picture, and the text moved by the
// pointer, which holds the text's anchored corner 5 pixels in from the pointer.
#pragma once

#include "app/gui/previews/mark_pos_control.h"

namespace velmora::gui::previews {

class TextPosControl : public MarkPosControl {
  Q_OBJECT

 public:
  static constexpr int kId = 1246;
  static constexpr QColor kGround{220, 220, 220};

  explicit TextPosControl(QWidget* parent = nullptr);

  // The text offsets for a pointer at (x, y) on a picture of W x H.
  static QPoint OffsetsFor(int32_t anchor, QPoint at, int32_t pictureWidth, int32_t pictureHeight);

 protected:
  int32_t Anchor() const override { return Marks().textAnchor; }
  void SetOffsetsAt(QPoint at) override;
};

}  // namespace velmora::gui::previews
