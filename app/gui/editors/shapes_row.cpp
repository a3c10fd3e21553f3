/*
 * Builds a row of style cells once, at construction. The sample is fitted into a 120-pixel box
 * only for its size, and a grey image of that size is framed by every loaded style with the
 * Original effect over the row's ground colour; then both images are freed. The row is centred
 * when all the cells fit. Otherwise a horizontal bar appears and the cells scroll. A click on a
 * cell selects it and emits Clicked.
 */
#include "app/gui/editors/shapes_row.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include "host/plugin_host.h"
#include "imaging/styles/style_library.h"
#include "imaging/styles/style_settings.h"
#include "app/gui/editors/style_thumbnail.h"
#include "app/gui/framework/window_background.h"

namespace velmora::gui::editors {
namespace {

// Matches kGroundColourValue, the background every cell is rendered over.
const QColor kGround(215, 215, 221);

void DrawSelectionFrame(QPainter& painter, const QRect& cell) {
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QColor(0, 0, 0));
  painter.drawRect(cell.adjusted(-2, -2, 1, 1));
  painter.setPen(QColor(255, 255, 255));
  painter.drawRect(cell.adjusted(-4, -4, 3, 3));
}

}  // namespace

ShapesRow::ShapesRow(const DibImage* sample, QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  scroll_ = new QScrollBar(Qt::Horizontal, this);
  scroll_->hide();
  connect(scroll_, &QScrollBar::valueChanged, this, [this] { update(); });
  RasterServices* raster = host::Raster();
  // Only the fitted width and height are used; none of the sample's pixels reach the cells.
  DibImage* fitted = FittedSample(sample, 120);
  DibImage* grey = nullptr;
  if (fitted && raster) {
    grey = raster->CreateImage32(fitted->header.width, fitted->header.height, nullptr);
    if (grey) raster->FillImage32(grey, 0xFF919191u);
  }
  const size_t count = imaging::GetStyleList().size();
  // One cell for each style loaded at construction; the cell count never changes afterwards.
  for (size_t i = 0; i < count; ++i) {
    // Without a grey image StyleThumbnail returns an empty image, and the cell paints as plain
    // ground.
    cells_.push_back(StyleThumbnail(grey, static_cast<int32_t>(i), imaging::kEffectOriginal,
                                    kGroundColourValue));
  }
  if (raster) {
    if (grey) raster->FreeImage32(grey);
    if (fitted) raster->FreeImage32(fitted);
  }
}

void ShapesRow::SetSelected(int index) {
  if (index < 0 || index >= Count()) return;
  selected_ = index;
  update();
}

QRect ShapesRow::CellRect(int index) const {
  if (index < 0 || index >= Count()) return {};
  const int total = Count() * kCell + (Count() - 1) * kGap;
  // Cells are centred in the height above the bar while the bar shows.
  const int visibleHeight = scroll_->isVisible() ? height() - scroll_->height() : height();
  // Centred when everything fits; otherwise the first cell starts one gap in from the left edge,
  // shifted left by the scroll value.
  const int left = total <= width() ? (width() - total) / 2 : kGap - scroll_->value();
  return QRect(left + index * (kCell + kGap), (visibleHeight - kCell) / 2, kCell, kCell);
}

void ShapesRow::UpdateScrollBar() {
  // Includes a gap at each end; e.g. six styles need 6 * 130 + 5 * 15 + 30 = 885 pixels, so a
  // 700-pixel row shows the bar with range 185.
  const int total = Count() * kCell + (Count() - 1) * kGap + 2 * kGap;
  const int barHeight = scroll_->sizeHint().height();
  scroll_->setGeometry(0, height() - barHeight, width(), barHeight);
  scroll_->setVisible(total > width());
  scroll_->setRange(0, std::max(0, total - width()));
  scroll_->setPageStep(width());
  scroll_->setSingleStep(kCell + kGap);
}

// Only a resize changes the layout, because the cells are fixed at construction.
void ShapesRow::resizeEvent(QResizeEvent*) { UpdateScrollBar(); }

void ShapesRow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), kGround);
  framework::TileWindowBackground(painter, *this);
  for (int i = 0; i < Count(); ++i) {
    const QRect cell = CellRect(i);
    painter.fillRect(cell, kGround);
    const QImage& image = cells_[i];
    if (!image.isNull()) {
      painter.drawImage(cell.x() + (kCell - image.width()) / 2,
                        cell.y() + (kCell - image.height()) / 2, image);
    }
    if (i == selected_) DrawSelectionFrame(painter, cell);
  }
}

void ShapesRow::mousePressEvent(QMouseEvent* event) {
  for (int i = 0; i < Count(); ++i) {
    if (CellRect(i).contains(event->position().toPoint())) {
      SetSelected(i);
      emit Clicked(i);
      return;
    }
  }
}

}  // namespace velmora::gui::editors
