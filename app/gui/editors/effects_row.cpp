/*
 * Builds and paints a row of effect cells for one style. Rebuild fits the caller's sample once,
 * sharpens it when the job has sharpen settings, and renders one thumbnail per offered effect over
 * the background colour. Painting centres the cells, names each one and frames the selected one,
 * and a click selects a cell and emits Clicked. The selection is carried across rebuilds by its
 * flags, so a style change keeps the same effect wherever the new style offers it.
 */
#include "app/gui/editors/effects_row.h"

#include <QMouseEvent>
#include <QPainter>

#include "app/job_settings.h"
#include "host/plugin_host.h"
#include "imaging/sharpen.h"
#include "imaging/styles/style_library.h"
#include "imaging/styles/style_settings.h"
#include "imaging/styles/thumbnail_style.h"
#include "app/gui/editors/style_thumbnail.h"
#include "app/gui/framework/dialog_units.h"
#include "app/gui/framework/window_background.h"

namespace velmora::gui::editors {
namespace {

// Colour values hold red in the low byte, then green, then blue; e.g. 0x00DDD7D7 gives red 0xD7,
// green 0xD7 and blue 0xDD.
QColor FromColourValue(uint32_t value) {
  return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

}  // namespace

std::vector<EffectChoice> EffectsOffered(int32_t styleKind) {
  // Every other kind gets all five effects, whatever its value.
  if (styleKind == imaging::kStyleKindSingleMask) return {{imaging::kEffectOriginal, "Original"}};
  return {{imaging::kEffectOriginal, "Original"},
          {imaging::kEffectSoftBorderOnly, "Soft Border"},
          {imaging::kEffectBevelOnly, "Bevel"},
          {imaging::kEffectShadowOnly, "Shadow"},
          {imaging::kEffectBevelAndShadow, "Bevel & Shadow"}};
}

EffectsRow::EffectsRow(const DibImage* sample, QWidget* parent) : QWidget(parent), sample_(sample) {
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void EffectsRow::Rebuild(int32_t styleIndex, uint32_t background) {
  background_ = background;
  const auto& styles = imaging::GetStyleList();
  // An out-of-range index or a null style entry is treated as the pieces kind.
  const bool known = styleIndex >= 0 && static_cast<size_t>(styleIndex) < styles.size();
  const int32_t kind =
      known && styles[styleIndex] ? styles[styleIndex]->kind : imaging::kStyleKindPieces;
  // Read before choices_ is replaced, so the old selection can be found again by its flags in the
  // new list.
  const int32_t keptFlags = SelectedFlags();
  choices_ = EffectsOffered(kind);
  cells_.clear();
  RasterServices* raster = host::Raster();
  // Fitted once into the 95-pixel box for all cells; StyleThumbnail renders on its own copy, so no
  // cell sees another's framing. A null result leaves every cell empty, but the names are still
  // drawn.
  DibImage* fitted = FittedSample(sample_, kPictureBox);
  if (fitted) {
    if (const imaging::SharpenSettings* sharpen = app::GetSharpenSettings()) {
      imaging::ApplySharpen(fitted, *sharpen);
    }
  }
  for (const EffectChoice& choice : choices_) {
    cells_.push_back(StyleThumbnail(fitted, styleIndex, choice.flags, background));
  }
  // The fitted sample can only be non-null when raster services exist.
  if (fitted && raster) raster->FreeImage32(fitted);
  if (!SelectFlags(keptFlags)) selected_ = 0;
  update();
}

void EffectsRow::SetSelected(int index) {
  // Out-of-range indexes are ignored and keep the current selection.
  if (index < 0 || index >= Count()) return;
  selected_ = index;
  update();
}

int32_t EffectsRow::SelectedFlags() const {
  // Before the first Rebuild choices_ is empty, so this answers Original.
  if (selected_ < 0 || selected_ >= Count()) return imaging::kEffectOriginal;
  return choices_[selected_].flags;
}

bool EffectsRow::SelectFlags(int32_t flags) {
  // Takes the first choice with exactly equal flags; with no match the first cell becomes
  // selected.
  for (int i = 0; i < Count(); ++i) {
    if (choices_[i].flags == flags) {
      SetSelected(i);
      return true;
    }
  }
  selected_ = 0;
  update();
  return false;
}

QString EffectsRow::Name(int index) const {
  if (index < 0 || index >= Count()) return {};
  return QString::fromUtf8(choices_[index].name);
}

QRect EffectsRow::CellRect(int index) const {
  if (index < 0 || index >= Count()) return {};
  // Width of all cells and the gaps between them; e.g. five cells take 5 * 120 + 4 * 15 = 660
  // pixels, so in a 700-pixel row the first cell starts at x 20.
  const int total = Count() * kCell + (Count() - 1) * kGap;
  const int left = (width() - total) / 2;
  // The cell sits 8 pixels above the vertical middle; e.g. in a 200-pixel-high row its top is 100
  // - 8 - 60 = 32.
  return QRect(left + index * (kCell + kGap), height() / 2 - 8 - kCell / 2, kCell, kCell);
}

void EffectsRow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), QColor(215, 215, 221));
  framework::TileWindowBackground(painter, *this);
  painter.setFont(framework::LabelFont(false));
  for (int i = 0; i < Count(); ++i) {
    const QRect cell = CellRect(i);
    painter.fillRect(cell, FromColourValue(background_));
    const QImage& image = cells_[i];
    const int nameHeight = painter.fontMetrics().height();
    if (!image.isNull()) {
      // The picture is centred in the space above the name line, not in the whole cell.
      painter.drawImage(cell.x() + (kCell - image.width()) / 2,
                        cell.y() + (kCell - nameHeight - image.height()) / 2, image);
    }
    painter.setPen(QColor(100, 100, 100));
    // The name sits in a strip whose bottom is 2 pixels above the cell's bottom edge.
    painter.drawText(QRect(cell.x(), cell.bottom() - nameHeight - 2, kCell, nameHeight),
                     Qt::AlignCenter, Name(i));
    if (i == selected_) {
      painter.setBrush(Qt::NoBrush);
      painter.setPen(QColor(0, 0, 0));
      // Black 2 pixels outside the cell, then white 4 pixels outside it.
      painter.drawRect(cell.adjusted(-2, -2, 1, 1));
      painter.setPen(QColor(255, 255, 255));
      painter.drawRect(cell.adjusted(-4, -4, 3, 3));
    }
  }
}

void EffectsRow::mousePressEvent(QMouseEvent* event) {
  for (int i = 0; i < Count(); ++i) {
    // Clicks in gaps or margins select nothing and emit nothing.
    if (CellRect(i).contains(event->position().toPoint())) {
      SetSelected(i);
      emit Clicked(i);
      return;
    }
  }
}

}  // namespace velmora::gui::editors
