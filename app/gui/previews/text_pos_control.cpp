/*
 * Turns a pointer position on the preview picture into the text's offsets from its anchor and
 * writes them into the shared mark settings. OffsetsFor holds the arithmetic; SetOffsetsAt applies
 * it to the base picture's size.
 */
#include "app/gui/previews/text_pos_control.h"

#include <QString>

namespace velmora::gui::previews {

TextPosControl::TextPosControl(QWidget* parent) : MarkPosControl(kGround, parent) {
  // The numeric id becomes the object name, so lookups by id find this control.
  setObjectName(QString::number(kId));
}

// Offsets count inward from the anchored side, less 5. A right-bottom anchor on 640 x 480 with the
// pointer at (600, 400) gives (35, 75). A centre anchor gives the pointer's distance from the
// middle, and an unknown anchor gives (0, 0).
QPoint TextPosControl::OffsetsFor(int32_t anchor, QPoint at, int32_t W, int32_t H) {
  const int x = at.x(), y = at.y();
  switch (anchor) {
    case imaging::watermark::kAnchorCenter:
      return {x - W / 2, y - H / 2};
    case imaging::watermark::kAnchorLeftTop:
      return {x - 5, y - 5};
    case imaging::watermark::kAnchorRightTop:
      return {W - x - 5, y - 5};
    case imaging::watermark::kAnchorLeftBottom:
      return {x - 5, H - y - 5};
    case imaging::watermark::kAnchorRightBottom:
      return {W - x - 5, H - y - 5};
    case imaging::watermark::kAnchorBottomCenter:
      return {W / 2 - x - 5, H - y - 5};
    case imaging::watermark::kAnchorTopCenter:
      return {W / 2 - x - 5, y - 5};
    default:
      return {0, 0};
  }
}

void TextPosControl::SetOffsetsAt(QPoint at) {
  const DibImage* picture = Base();
  // Without a base picture there is no size to measure from, so both offsets go to zero.
  if (picture == nullptr) {
    Marks().textOffsetX = Marks().textOffsetY = 0;
    return;
  }
  const QPoint offsets = OffsetsFor(Marks().textAnchor, at, Width(picture), Height(picture));
  Marks().textOffsetX = offsets.x();
  Marks().textOffsetY = offsets.y();
}

}  // namespace velmora::gui::previews
