/*
 * Shows a processed preview of a picture, centred over the window's background tile and framed
 * with a sunken bevel. SetPicture works on a 32-bit copy of the input: it sharpens the copy when
 * sharpen settings exist, renders it as a mask or a style over a background colour, converts the
 * result into shown_ and frees the copy. paintEvent only draws what SetPicture left in shown_, so
 * a new picture shows up only after the update() that SetPicture schedules.
 */
#include "ui/previews/style_preview_pane.h"

#include <QPainter>

#include "app/job_settings.h"
#include "host/plugin_host.h"
#include "imaging/sharpen.h"
#include "imaging/styles/mask_render.h"
#include "imaging/styles/style_render.h"
#include "imaging/styles/style_settings.h"
#include "ui/framework/dib_view.h"
#include "ui/framework/window_background.h"

namespace velmora::ui {
namespace {

// Grey 220, for when there is no style record to take the background from.
constexpr uint32_t kFallbackBackground = 0xDCDCDC;
const QColor kNoTileColour(226, 226, 226);

}  // namespace

StylePreviewPane::StylePreviewPane(QWidget* parent) : OwnControl({}, parent) {
  // paintEvent covers every pixel with the tile or a flat fill, so Qt is told it need not erase
  // the widget first.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void StylePreviewPane::SetPicture(const DibImage* picture) {
  // Cleared first, so if the copy or any step fails the pane shows only the background and frame.
  shown_ = QImage();
  RasterServices* raster = host::Raster();
  if (picture != nullptr && raster != nullptr) {
    DibImage* copy = raster->CopyImage32(picture, nullptr);
    if (copy != nullptr) {
      if (const imaging::SharpenSettings* sharpen = app::GetSharpenSettings()) {
        imaging::ApplySharpen(copy, *sharpen);
      }
      const imaging::MaskSettings* mask = imaging::GetMaskSettings();
      // The background colour comes from the mask settings whichever render path runs below.
      const uint32_t background = mask != nullptr ? mask->background : kFallbackBackground;
      const int32_t* kind = imaging::GetStyleKind();
      // Only the masks kind takes RenderMask; a missing kind or any other value goes to
      // RenderStyle.
      if (kind != nullptr && *kind == imaging::kStyleKindMasks) {
        imaging::RenderMask(copy, background);
      } else {
        imaging::RenderStyle(copy, background);
      }
      if (copy != nullptr) {
        // The conversion happens before FreeImage32, because the raster copy is gone after that
        // call.
        shown_ = ToQImage(copy, true);
        raster->FreeImage32(copy);
      }
    }
  }
  update();
}

void StylePreviewPane::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QImage& tile = WindowBackgroundTile();
  if (tile.isNull()) {
    painter.fillRect(rect(), kNoTileColour);
  } else {
    TileBackground(painter, rect(), tile);
  }
  if (!shown_.isNull()) {
    // Centring example: in a 200-pixel-wide pane a 150-pixel image starts at 100 - 75 = 25. An
    // image wider than the pane gets a negative offset and is cropped evenly on both sides.
    painter.drawImage(width() / 2 - shown_.width() / 2, height() / 2 - shown_.height() / 2, shown_);
  }
  // Drawn last so the bevel sits on top of both the background and the image.
  DrawSunkenFrame(painter, *this);
}

// Draws a two-pixel bevel. Dark and Shadow go on the outer and inner top and left edges, and Light
// and Midlight on the bottom and right, so the inside looks recessed.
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

}  // namespace velmora::ui
