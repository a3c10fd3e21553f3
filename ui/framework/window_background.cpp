#include "ui/framework/window_background.h"

#include <QPainter>
#include <QWidget>

#include "ui/framework/dib_view.h"

namespace velmora::ui {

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

}  // namespace velmora::ui
