/*
 * Draws a horizontal slider for a float value between a minimum and a maximum: a track picture
 * stretched to the track's width, an optional white shade to the right of the thumb, and a thumb
 * picture that changes while hovered or dragged. Values map to pixel positions linearly in long
 * double and back again. A press on the thumb starts a drag, moves set the value and send the drag
 * code, and the release sends the release code; a press elsewhere on the track jumps a fifth of
 * the track toward the click.
 */
#include "app/gui/controls/float_slider.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <limits>

#include "host/drawing_services.h"
#include "host/plugin_host.h"
#include "app/gui/framework/dib_view.h"

namespace velmora::gui::controls {
namespace {

// Truncation toward zero that stays defined for any input (NaN and overflow included).
int TruncateToInt(long double value) {
  // Converting a NaN or an out-of-range long double to int is undefined behaviour; these checks
  // give 0 and the int limits instead.
  if (std::isnan(value)) return 0;
  if (value >= static_cast<long double>(std::numeric_limits<int>::max())) {
    return std::numeric_limits<int>::max();
  }
  if (value <= static_cast<long double>(std::numeric_limits<int>::min())) {
    return std::numeric_limits<int>::min();
  }
  return static_cast<int>(value);
}

// A rectangle from its edges, right and bottom exclusive.
QRect Edges(int left, int top, int right, int bottom) {
  return QRect(left, top, right - left, bottom - top);
}

// Positions of values far outside the range stay far off the control but leave room
// for the rectangle arithmetic around them.
constexpr int kFarOff = 1 << 24;

}  // namespace

FloatSlider::FloatSlider(QWidget* parent) : framework::OwnControl({kTrackPicture}, parent) {
  // The thumbs have soft edges; they are laid over the panel colour once, here.
  for (int number : {kDraggingThumbPicture, kThumbPicture, kHoverThumbPicture}) {
    // Each thumb picture is composed over the panel colour once, so painting can draw it opaque.
    SetPicture(number, framework::LoadBuiltInComposedOver(number, framework::kPanelColourValue));
  }
}

QSize FloatSlider::sizeHint() const {
  // PictureSize is given 65 x 9 as its fallback; the track is inset kTrackInset on both sides.
  return QSize(PictureSize(kTrackPicture, QSize(65, 9)).width() + 2 * kTrackInset, 22);
}

void FloatSlider::SetValue(float value) {
  value_ = value;
  update();
}

void FloatSlider::SetRange(float minimum, float maximum) {
  minimum_ = minimum;
  maximum_ = maximum;
  update();
}

void FloatSlider::SetShading(bool shading) {
  shading_ = shading;
  update();
}

QRect FloatSlider::TrackRect() const {
  const int top = (height() - kTrackHeight) / 2;
  return Edges(kTrackInset, top, width() - kTrackInset, top + kTrackHeight);
}

int FloatSlider::PositionOf(float value) const {
  const QRect track = TrackRect();
  const long double range = static_cast<long double>(maximum_) - minimum_;
  // An empty track or a range that is not positive (including NaN) puts every value at the track's
  // left end.
  if (track.width() <= 0 || !(range > 0)) return track.left();
  const long double g = track.width() / range;
  // For example, a track starting at 5 and 100 wide with range 0 to 10 gives g = 10, so the value
  // 2.5 lies at 5 + 25 = 30.
  return track.left() + std::clamp(TruncateToInt(g * value - minimum_ * g), -kFarOff, kFarOff);
}

float FloatSlider::ValueAt(int x) const {
  const QRect track = TrackRect();
  const int left = track.left(), right = track.left() + track.width();
  // The track's right end is exclusive, so x = right itself still maps through the formula and
  // gives the maximum.
  if (x > right) return maximum_;
  if (x < left || track.width() <= 0) return minimum_;
  // The inverse of PositionOf: x = 30 on that same track gives 0 + 10 * 25 / 100 = 2.5.
  long double value = minimum_ + (static_cast<long double>(maximum_) - minimum_) *
                                     (static_cast<long double>(x) - left) / track.width();
  if (value > maximum_) value = maximum_;
  if (value < minimum_) value = minimum_;
  return static_cast<float>(value);
}

QRect FloatSlider::ThumbRect() const {
  const QRect track = TrackRect();
  const int x = PositionOf(value_);
  const int bottom = track.top() + track.height();
  // x - 3 .. x + 3 and top - 2 .. bottom + 3, grown by 1 across and 2 down.
  return Edges(x - 4, track.top() - 4, x + 4, bottom + 5);
}

int FloatSlider::CurrentThumbPicture() const {
  if (dragging_) return kDraggingThumbPicture;
  if (IsHovered() && ThumbRect().contains(LastCursor())) return kHoverThumbPicture;
  return kThumbPicture;
}

QImage FloatSlider::BuildTrackPicture(int trackWidth) const {
  const QImage& source = Picture(kTrackPicture);
  if (source.isNull() || trackWidth <= 0) return {};
  QImage track(trackWidth, source.height(), QImage::Format_RGB32);
  track.fill(framework::kPanelColour);
  {
    QPainter painter(&track);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    const int sourceWidth = source.width(), height = source.height();
    // Left end, then columns 7 to 27 every 20 pixels, then the right end.
    painter.drawImage(QPoint(0, 0), source, QRect(0, 0, std::min(7, sourceWidth), height));
    // The middle pieces are 21 wide but step by 20, so each overlaps the one before by a column.
    // For a track 100 wide, pieces start at 7, 27, 47, 67 and 87, the last cut to 5 columns, and
    // the right end fills 92 to 99.
    if (sourceWidth > 8) {
      const int middleEnd = trackWidth - 8;
      const QRect middle(7, 0, std::min(21, sourceWidth - 7), height);
      for (int x = 7; x < middleEnd; x += 20) {
        const QRect piece(middle.left(), 0, std::min(middle.width(), middleEnd - x), height);
        painter.drawImage(QPoint(x, 0), source, piece);
      }
    }
    const int rightWidth = std::min(8, sourceWidth);
    painter.drawImage(QPoint(trackWidth - rightWidth, 0), source,
                      QRect(sourceWidth - rightWidth, 0, rightWidth, height));
  }
  DibImage* picture = framework::FromQImage(track);
  // If the conversion fails, the untinted track is used.
  if (picture == nullptr) return track;
  host::TintPicture(picture, framework::kPanelColourValue);
  QImage tinted = framework::ToQImage(picture, true);
  host::Raster()->FreeImage32(picture);
  return tinted;
}

void FloatSlider::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  FillPanel(painter);
  const QRect track = TrackRect();
  // The track picture is cached and rebuilt only when the track width changes.
  if (trackPictureWidth_ != track.width()) {
    trackPicture_ = BuildTrackPicture(track.width());
    trackPictureWidth_ = track.width();
  }
  if (!trackPicture_.isNull()) {
    painter.drawImage(track.left(), track.top() + (kTrackHeight - trackPicture_.height()) / 2,
                      trackPicture_);
  }
  const int x = PositionOf(value_);
  const int right = track.left() + track.width();
  // The shade starts at the thumb, or at the track's left when the thumb lies further left.
  if (shading_ && x < right) {
    painter.fillRect(
        Edges(std::max(x, track.left()), track.top(), right, track.top() + track.height()),
        Qt::white);
  }
  const QImage& thumb = Picture(CurrentThumbPicture());
  if (!thumb.isNull()) {
    painter.drawImage(x - thumb.width() / 2, track.top() + kTrackHeight / 2 - thumb.height() / 2,
                      thumb);
  }
}

void FloatSlider::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || dragging_) {
    event->ignore();
    return;
  }
  const QPoint p = event->position().toPoint();
  // The thumb is easier to hit: its rectangle is grown by 2 pixels on every side.
  if (ThumbRect().adjusted(-2, -2, 2, 2).contains(p)) {
    dragging_ = true;
    update();
    return;
  }
  const QRect track = TrackRect();
  const QRect band = track.adjusted(0, -3, 0, 3);
  const int centre = PositionOf(value_);
  if (band.contains(p) && p.x() != centre) {
    // A fifth of the track towards the click.
    const int jump = TruncateToInt(static_cast<long double>(0.2) * track.width());
    float value;
    if (p.x() > centre) {
      value = ValueAt(centre + jump);
      if (value > maximum_) value = maximum_;
    } else {
      value = ValueAt(centre - jump);
      if (value < minimum_) value = minimum_;
    }
    value_ = value;
    update();
    emit Notify(kReleaseCode);
    return;
  }
  // Any other left press sends the press code and leaves the value as it is.
  emit Notify(kPressCode);
}

void FloatSlider::mouseMoveEvent(QMouseEvent* event) {
  if (dragging_) {
    value_ = ValueAt(event->position().toPoint().x());
    update();
    emit Notify(kDragCode);
    return;
  }
  // Without a drag, the repaint lets the thumb switch to or from its hover picture.
  update();
}

void FloatSlider::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    event->ignore();
    return;
  }
  // Every left release ends a drag and sends the release code, whether or not a drag was running.
  dragging_ = false;
  update();
  emit Notify(kReleaseCode);
}

}  // namespace velmora::gui::controls
