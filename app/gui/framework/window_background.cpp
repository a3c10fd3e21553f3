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
  // Filled, not stroked: each line covers exactly its pixels' device pixels at any
  // pixel ratio (a stroke at ratio 2 straddles two pixels).
  const int width = widget.width(), height = widget.height();
  const int right = width - 1, bottom = height - 1;
  const QPalette& colours = widget.palette();
  const QColor dark = colours.color(QPalette::Dark), shadow = colours.color(QPalette::Shadow);
  const QColor light = colours.color(QPalette::Light);
  const QColor midlight = colours.color(QPalette::Midlight);
  painter.fillRect(0, 0, width, 1, dark);
  painter.fillRect(0, 0, 1, height, dark);
  painter.fillRect(1, 1, width - 2, 1, shadow);
  painter.fillRect(1, 1, 1, height - 2, shadow);
  painter.fillRect(0, bottom, width, 1, light);
  painter.fillRect(right, 0, 1, height, light);
  painter.fillRect(1, bottom - 1, width - 2, 1, midlight);
  painter.fillRect(right - 1, 1, 1, height - 2, midlight);
}

}  // namespace velmora::gui::framework
