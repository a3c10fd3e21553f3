/*
 * Implements the shared base of the own controls: built-in pictures kept by number in a map, a
 * panel-coloured background, and a hover flag. The hover flag is kept by seeing mouse and
 * enter/leave events before the subclass handlers do.
 */
#include "app/gui/framework/own_control.h"

#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>

#include "app/gui/framework/dib_view.h"

namespace velmora::gui::framework {

OwnControl::OwnControl(std::initializer_list<int> pictureNumbers, QWidget* parent)
    : QWidget(parent) {
  // Every pixel is painted each time, so Qt need not erase first; its backing store
  // already gives the double buffer.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAutoFillBackground(false);
  setMouseTracking(true);
  // A number given twice is loaded twice, and the later image replaces the first.
  for (int number : pictureNumbers) pictures_[number] = LoadBuiltInQImage(number, true);
}

const QImage& OwnControl::Picture(int number) const {
  // A function-local static keeps the returned reference valid for numbers that are missing.
  static const QImage none;
  const auto found = pictures_.find(number);
  return found == pictures_.end() ? none : found->second;
}

void OwnControl::SetPicture(int number, QImage picture) { pictures_[number] = std::move(picture); }

void OwnControl::FillPanel(QPainter& painter) const { painter.fillRect(rect(), kPanelColour); }

void OwnControl::DrawPicture(QPainter& painter, int x, int y, int number) const {
  const QImage& picture = Picture(number);
  if (!picture.isNull()) painter.drawImage(x, y, picture);
}

void OwnControl::DrawPictureCentred(QPainter& painter, int number) const {
  const QImage& picture = Picture(number);
  if (picture.isNull()) return;
  // Integer division puts the odd pixel on the right or bottom: a picture 16 wide in a control 33
  // wide is drawn at x 8.
  painter.drawImage((width() - picture.width()) / 2, (height() - picture.height()) / 2, picture);
}

QSize OwnControl::PictureSize(int number, QSize fallback) const {
  const QImage& picture = Picture(number);
  return picture.isNull() ? fallback : picture.size();
}

bool OwnControl::event(QEvent* event) {
  // The hover rule, seen before the control's own handlers so they can rely on it.
  switch (event->type()) {
    case QEvent::MouseMove: {
      const auto* mouse = static_cast<QMouseEvent*>(event);
      lastCursor_ = mouse->position().toPoint();
      // While a button is held the hover flag is left alone, so dragging out of a pressed control
      // keeps it hovered. A repaint is requested only when the flag changes.
      if (mouse->buttons() == Qt::NoButton) {
        const bool inside = rect().contains(lastCursor_);
        if (inside != hovered_) {
          hovered_ = inside;
          update();
        }
      }
      break;
    }
    case QEvent::MouseButtonPress:
      lastCursor_ = static_cast<QMouseEvent*>(event)->position().toPoint();
      break;
    case QEvent::MouseButtonRelease: {
      // The grab ends here; a release outside leaves the control un-hovered.
      const auto* mouse = static_cast<QMouseEvent*>(event);
      lastCursor_ = mouse->position().toPoint();
      // Hover is recomputed from the release position only once no button remains held.
      if (mouse->buttons() == Qt::NoButton) hovered_ = rect().contains(lastCursor_);
      break;
    }
    case QEvent::Enter:
      lastCursor_ = static_cast<QEnterEvent*>(event)->position().toPoint();
      hovered_ = true;
      update();
      break;
    case QEvent::Leave:
      hovered_ = false;
      update();
      break;
    default:
      break;
  }
  // Every event still reaches QWidget::event, so the subclass handlers run after the flag and
  // cursor are updated.
  return QWidget::event(event);
}

void OwnControl::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  FillPanel(painter);
}

void OwnControl::changeEvent(QEvent* event) {
  if (event->type() == QEvent::EnabledChange) update();
  QWidget::changeEvent(event);
}

}  // namespace velmora::gui::framework
