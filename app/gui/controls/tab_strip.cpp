/*
 * Splits the width into Count() equal tabs by integer arithmetic. Each tab is painted with a fill
 * chosen by selection, a sunken edge when selected or a raised one otherwise, and a centred black
 * caption. A left press selects the tab under the cursor and emits Selected. Painting and hit
 * testing both take their geometry from TabRect.
 */
#include "app/gui/controls/tab_strip.h"

#include <QMouseEvent>
#include <QPainter>

#include "app/gui/framework/dialog_units.h"
#include "app/gui/framework/own_control.h"

namespace velmora::gui::controls {
namespace {

QColor FromColourValue(uint32_t value) {
  // Red comes from the low byte, green from the next and blue from the third, and the top byte is
  // ignored.
  return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

// A 3D edge: light on top and left, dark on bottom and right when raised; the
// reverse when sunken.
void DrawEdge(QPainter& painter, const QRect& r, bool sunken) {
  const QColor light(255, 255, 255), dark(128, 128, 128);
  const QColor topLeft = sunken ? dark : light;
  const QColor bottomRight = sunken ? light : dark;
  painter.setPen(topLeft);
  painter.drawLine(r.left(), r.top(), r.right(), r.top());
  painter.drawLine(r.left(), r.top(), r.left(), r.bottom());
  painter.setPen(bottomRight);
  painter.drawLine(r.left(), r.bottom(), r.right(), r.bottom());
  painter.drawLine(r.right(), r.top(), r.right(), r.bottom());
}

}  // namespace

TabStrip::TabStrip(QStringList captions, QWidget* parent)
    : QWidget(parent), captions_(std::move(captions)) {
  // The paint fills the whole rectangle before drawing, so Qt need not erase the background first.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void TabStrip::SetCurrent(int index) {
  if (index < 0 || index >= Count()) return;
  current_ = index;
  update();
}

QRect TabStrip::TabRect(int index) const {
  if (index < 0 || index >= Count()) return {};
  // Integer edges so the tabs cover the width without gaps.
  const int left = width() * index / Count();
  const int right = width() * (index + 1) / Count();
  return QRect(left, 0, right - left, height());
}

int TabStrip::TabAt(QPoint point) const {
  for (int i = 0; i < Count(); ++i) {
    if (TabRect(i).contains(point)) return i;
  }
  return -1;
}

void TabStrip::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), framework::kPanelColour);
  painter.setFont(framework::LabelFont(false));
  for (int i = 0; i < Count(); ++i) {
    const QRect tab = TabRect(i);
    // With more tabs than pixels some tabs get zero width and are skipped: width 2 with 3 tabs
    // makes tab 0 empty.
    if (tab.isEmpty()) continue;
    const bool selected = i == current_;
    painter.fillRect(tab,
                     FromColourValue(selected ? kSelectedColourValue : kUnselectedColourValue));
    DrawEdge(painter, tab, selected);
    painter.setPen(QColor(0, 0, 0));
    painter.drawText(tab, Qt::AlignCenter, captions_[i]);
  }
}

void TabStrip::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    event->ignore();
    return;
  }
  const int index = TabAt(event->position().toPoint());
  // A press over no tab changes nothing and emits nothing.
  if (index < 0) return;
  SetCurrent(index);
  emit Selected(index);
}

}  // namespace velmora::gui::controls
