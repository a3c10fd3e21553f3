// Window backgrounds: the background texture (built-in picture 137) laid in tiles over
// a client area.
#pragma once

#include <QImage>
#include <QRect>

class QPainter;
class QWidget;

namespace velmora::gui::framework {

inline constexpr int kBackgroundTextureNumber = 137;

// The window-background tile, loaded on first use; null when the picture is missing.
const QImage& WindowBackgroundTile();

// Copies of `tile` from the area's top-left corner, left to right and top to bottom,
// one more column and one more row than fit whole so that the edges are covered. An
// empty tile draws nothing.
void TileBackground(QPainter& painter, const QRect& area, const QImage& tile);

// The window-background tile over the widget's whole client area.
void TileWindowBackground(QPainter& painter, const QWidget& widget);

// A picture pane's background: the tile, or light grey (226) when it is missing.
void PaintPaneBackground(QPainter& painter, const QWidget& widget);

// The sunken edge of a picture pane: shadow along the top and left, highlight along
// the bottom and right.
void DrawSunkenFrame(QPainter& painter, const QWidget& widget);

}  // namespace velmora::gui::framework
