/*
 * Turns a pointer position on the logo page's preview into the logo offsets stored in the
 * watermark settings. SetOffsetsAt takes the working picture's size and the logo's size. It hands
 * them, with the logo anchor, to OffsetsFor, which measures from the anchor's corner or edge.
 */
#include "app/gui/previews/logo_pos_control.h"

#include <QString>

namespace velmora::gui::previews {

LogoPosControl::LogoPosControl(QWidget* parent) : MarkPosControl(kGround, parent) {
  setObjectName(QString::number(kId));
}

// Anchor kAnchorRightBottom, an 800 x 600 picture, a 100 x 50 logo and a pointer at (700, 560)
// give (800 - 50 - 700, 600 - 25 - 560) = (50, 15). The centre anchor ignores the logo size: (450,
// 320) gives (50, 20). An unknown anchor gives (0, 0).
QPoint LogoPosControl::OffsetsFor(int32_t anchor, QPoint at, int32_t W, int32_t H, int32_t w,
                                  int32_t h) {
  const int a = at.x(), b = at.y();
  switch (anchor) {
    case imaging::watermark::kAnchorCenter:
      return {a - W / 2, b - H / 2};
    case imaging::watermark::kAnchorLeftTop:
      return {a - w / 2, b - h / 2};
    case imaging::watermark::kAnchorRightTop:
      return {W - w / 2 - a, b - h / 2};
    case imaging::watermark::kAnchorLeftBottom:
      return {a - w / 2, H - h / 2 - b};
    case imaging::watermark::kAnchorRightBottom:
      return {W - w / 2 - a, H - h / 2 - b};
    case imaging::watermark::kAnchorBottomCenter:
      return {W / 2 - w / 2 - a, H - h / 2 - b};
    case imaging::watermark::kAnchorTopCenter:
      return {W / 2 - w / 2 - a, b - h / 2};
    default:
      return {0, 0};
  }
}

void LogoPosControl::SetOffsetsAt(QPoint at) {
  const DibImage* picture = Working();
  // Without a working picture both sides count as 0.
  const int W = picture != nullptr ? Width(picture) : 0;
  const int H = picture != nullptr ? Height(picture) : 0;
  const QPoint offsets = OffsetsFor(Marks().logoAnchor, at, W, H, LogoWidth(), LogoHeight());
  Marks().logoOffsetX = offsets.x();
  Marks().logoOffsetY = offsets.y();
}

}  // namespace velmora::gui::previews
