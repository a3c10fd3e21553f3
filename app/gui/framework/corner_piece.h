// The rounded corners of the preview and the information strip: a built-in corner
// picture's red byte says how much of the inside colour covers the outside colour
// (255 inside, 0 outside), so a band or a preview rounds off into the panel.
#pragma once

#include <QImage>
#include <QPainter>
#include <QRect>
#include <cstdint>

namespace velmora::gui::framework {

// Colours are colour values (red in the low byte). Null when the picture is missing.
// Above a `ratio` of 1 the corner is made from the picture drawn at twice the pixels
// and marked with a device pixel ratio of 2, so it paints at the same size, sharp.
QImage RoundedCorner(int32_t pictureNumber, uint32_t insideColourValue,
                     uint32_t outsideColourValue, double ratio = 1.0);

// The four corners of an area (top-left, top-right, bottom-left, bottom-right),
// made again whenever the painter's device has another pixel ratio.
class RoundedCorners {
 public:
  RoundedCorners(const int32_t (&pictureNumbers)[4], uint32_t insideColourValue,
                 uint32_t outsideColourValue);
  void Paint(QPainter& painter, const QRect& area);

 private:
  int32_t numbers_[4];
  uint32_t inside_, outside_;
  double ratio_ = 0.0;
  QImage corners_[4];
};

}  // namespace velmora::gui::framework
