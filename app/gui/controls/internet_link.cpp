/*
 * Draws the text centred in the link colour over the panel fill. A left press hands the target
 * address to the desktop URL handler and reports the outcome through Opened or NotOpened.
 * Painting, the size hint and the accessible name all use DisplayText, measured in the same
 * underlined font.
 */
#include "app/gui/controls/internet_link.h"

#include <QDesktopServices>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QUrl>

#include "app/gui/framework/dialog_units.h"

namespace velmora::gui::controls {
namespace {

constexpr QColor kLinkColour{230, 230, 60};
const QString kMailPrefix = QStringLiteral("mailto:");

}  // namespace

InternetLink::InternetLink(const QString& text, QWidget* parent) : framework::OwnControl({}, parent) {
  SetText(text);
  setCursor(Qt::PointingHandCursor);
}

void InternetLink::SetText(const QString& text) {
  text_ = text;
  setAccessibleName(DisplayText());
  update();
}

QString InternetLink::DisplayText() const {
  // indexOf matches the first "mailto:" anywhere in the text and drops everything up to its end,
  // so "Mail: mailto:a@b" displays as "a@b".
  const qsizetype at = text_.indexOf(kMailPrefix);
  return at < 0 ? text_ : text_.mid(at + kMailPrefix.size());
}

QFont InternetLink::LinkFont() const {
  QFont font = framework::DialogFont(7.5);
  font.setUnderline(true);
  return font;
}

QSize InternetLink::sizeHint() const {
  const QFontMetrics metrics(LinkFont());
  // The measured text gets 8 pixels of horizontal and 4 of vertical padding.
  return {metrics.horizontalAdvance(DisplayText()) + 8, metrics.height() + 4};
}

void InternetLink::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  FillPanel(painter);
  painter.setFont(LinkFont());
  painter.setPen(kLinkColour);
  painter.drawText(rect(), Qt::AlignCenter, DisplayText());
}

void InternetLink::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const QString address = Target();
  // With an empty text and no target there is nothing to open, and the press does nothing.
  if (address.isEmpty()) return;
  if (QDesktopServices::openUrl(QUrl(address))) {
    emit Opened(address);
  } else {
    emit NotOpened(address);
  }
}

}  // namespace velmora::gui::controls
