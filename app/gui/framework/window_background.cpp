#include "app/gui/framework/window_background.h"

#include <QPainter>
#include <QPalette>
#include <QWidget>

#include "app/gui/framework/dib_view.h"

namespace velmora::gui::framework {

const QImage& WindowBackgroundTile() {
  // Retried while missing: a window painted before the host is up must not keep a
  // blank tile for the rest of the run.
  static QImage tile;
  if (tile.isNull()) tile = LoadBuiltInQImage(kBackgroundTextureNumber, true);
  return tile;
}

void TileBackground(QPainter& painter, const QRect& area, const QImage& tile) {
  if (tile.isNull() || area.isEmpty()) return;
  const int tileWidth = tile.width(), tileHeight = tile.height();
  const int columns = area.width() / tileWidth + 1;
  const int rows = area.height() / tileHeight + 1;
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < columns; ++column) {
      painter.drawImage(area.left() + column * tileWidth, area.top() + row * tileHeight, tile);
    }
  }
}

void TileWindowBackground(QPainter& painter, const QWidget& widget) {
  TileBackground(painter, widget.rect(), WindowBackgroundTile());
}

void PaintPaneBackground(QPainter& painter, const QWidget& widget) {
  const QImage& tile = WindowBackgroundTile();
  if (tile.isNull()) {
    painter.fillRect(widget.rect(), QColor(226, 226, 226));
  } else {
    TileBackground(painter, widget.rect(), tile);
  }
}

void DrawSunkenFrame(QPainter& painter, const QWidget& widget) {
  const int right = widget.width() - 1, bottom = widget.height() - 1;
  const QPalette& colours = widget.palette();
  painter.setPen(colours.color(QPalette::Dark));
  painter.drawLine(0, 0, right, 0);
  painter.drawLine(0, 0, 0, bottom);
  painter.setPen(colours.color(QPalette::Shadow));
  painter.drawLine(1, 1, right - 1, 1);
  painter.drawLine(1, 1, 1, bottom - 1);
  painter.setPen(colours.color(QPalette::Light));
  painter.drawLine(0, bottom, right, bottom);
  painter.drawLine(right, 0, right, bottom);
  painter.setPen(colours.color(QPalette::Midlight));
  painter.drawLine(1, bottom - 1, right - 1, bottom - 1);
  painter.drawLine(right - 1, 1, right - 1, bottom - 1);
}

}  // namespace velmora::gui::framework
