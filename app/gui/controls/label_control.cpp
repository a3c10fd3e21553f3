/*
 * Paints the text twice, black one pixel down and right and then white on top, at the point
 * TextOrigin gives. A press with a partner records it in forwardingTo_ and the button in
 * forwardedButton_. Moves with buttons held are then sent to the partner's centre, and the
 * matching release is sent too and clears forwardingTo_ so a new press can start. Both pointers
 * are QPointer, so a deleted partner reads as null and forwarding stops.
 */
#include "app/gui/controls/label_control.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>

#include "app/gui/framework/dialog_units.h"

namespace velmora::gui::controls {

LabelControl::LabelControl(const QString& text, QWidget* parent)
    : framework::OwnControl({}, parent), text_(text) {
  setFont(framework::LabelFont(false));
}

void LabelControl::SetText(const QString& text) {
  text_ = text;
  updateGeometry();
  update();
}

void LabelControl::SetBold(bool bold) {
  bold_ = bold;
  setFont(framework::LabelFont(bold));
  updateGeometry();
  update();
}

void LabelControl::SetAlignment(int alignment) {
  // Any value other than 1 or 2 falls back to kLeft, so alignment_ holds one of the three
  // enumerators.
  alignment_ = (alignment == kCentred || alignment == kRight) ? alignment : kLeft;
  update();
}

void LabelControl::SetPartner(QWidget* partner) {
  partner_ = partner;
  // Clearing forwardingTo_ drops a press still held for the old partner, and the release that
  // follows is then ignored.
  forwardingTo_ = nullptr;
}

QPoint LabelControl::TextOrigin() const {
  const QFontMetrics metrics(font());
  const int textWidth = metrics.horizontalAdvance(text_);
  const int textHeight = metrics.height();
  // Left text starts 3 pixels in. Text 40 wide in a 100-wide control starts at 50 - 20 = 30 when
  // centred and at 60 when right-aligned.
  int x = 3;
  if (alignment_ == kCentred) x = width() / 2 - textWidth / 2;
  if (alignment_ == kRight) x = width() - textWidth;
  return QPoint(x, height() / 2 - textHeight / 2);
}

QSize LabelControl::sizeHint() const {
  const QFontMetrics metrics(font());
  return QSize(metrics.horizontalAdvance(text_) + 4, metrics.height() + 1);
}

void LabelControl::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  FillPanel(painter);
  painter.setFont(font());
  const QPoint origin = TextOrigin();
  // drawText takes a baseline, so the font ascent is added to the top edge that TextOrigin
  // computes.
  const int baseline = origin.y() + QFontMetrics(font()).ascent();
  painter.setPen(Qt::black);
  painter.drawText(origin.x() + 1, baseline + 1, text_);
  painter.setPen(Qt::white);
  painter.drawText(origin.x(), baseline, text_);
}

void LabelControl::Forward(QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons) {
  QWidget* partner = forwardingTo_;
  if (partner == nullptr) return;
  // Integer halves: a partner 21 by 15 receives its events at (10, 7).
  const QPointF centre(partner->width() / 2, partner->height() / 2);
  QMouseEvent event(type, centre, partner->mapToGlobal(centre), button, buttons,
                    QGuiApplication::keyboardModifiers());
  QCoreApplication::sendEvent(partner, &event);
}

void LabelControl::mousePressEvent(QMouseEvent* event) {
  // With no partner, or with a press already being forwarded, the press is ignored and Qt passes
  // it on to the parent widget.
  if (partner_ == nullptr || forwardingTo_ != nullptr) {
    event->ignore();
    return;
  }
  forwardingTo_ = partner_;
  forwardedButton_ = event->button();
  Forward(QEvent::MouseButtonPress, event->button(), event->buttons());
}

void LabelControl::mouseMoveEvent(QMouseEvent* event) {
  if (partner_ == nullptr) {
    event->ignore();
    return;
  }
  if (forwardingTo_ != nullptr && event->buttons() != Qt::NoButton) {
    Forward(QEvent::MouseMove, Qt::NoButton, event->buttons());
  }
  update();
}

void LabelControl::mouseReleaseEvent(QMouseEvent* event) {
  // Only the button that started the forward can end it, and releases of other buttons pass on.
  if (forwardingTo_ == nullptr || event->button() != forwardedButton_) {
    event->ignore();
    return;
  }
  // The partner saw the press, so it must see the release too, or it would stay
  // pressed with nothing to end it.
  Forward(QEvent::MouseButtonRelease, event->button(), event->buttons());
  forwardingTo_ = nullptr;
  update();
}

}  // namespace velmora::gui::controls
