/*
 * Shows one picture styled as the job would style it, centred on the pane background. SetPicture
 * sharpens and styles a copy of the picture, converts it into shown_ and frees the copy, leaving
 * the caller's picture untouched. paintEvent draws shown_ between the background and the sunken
 * frame.
 */
#include "app/gui/previews/style_preview_pane.h"

#include <QPainter>

#include "app/job_settings.h"
#include "host/plugin_host.h"
#include "imaging/sharpen.h"
#include "imaging/styles/mask_render.h"
#include "imaging/styles/style_render.h"
#include "imaging/styles/style_settings.h"
#include "app/gui/framework/dib_view.h"
#include "app/gui/framework/window_background.h"

namespace velmora::gui::previews {
namespace {

// Grey 220, for when there is no style record to take the background from.
constexpr uint32_t kFallbackBackground = 0xDCDCDC;

}  // namespace

StylePreviewPane::StylePreviewPane(QWidget* parent) : framework::OwnControl({}, parent) {
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void StylePreviewPane::SetPicture(const DibImage* picture) {
  // Cleared first, so a null picture, missing raster services or a failed copy all leave the pane
  // empty.
  shown_ = QImage();
  RasterServices* raster = host::Raster();
  if (picture != nullptr && raster != nullptr) {
    DibImage* copy = raster->CopyImage32(picture, nullptr);
    if (copy != nullptr) {
      if (const imaging::SharpenSettings* sharpen = app::GetSharpenSettings()) {
        imaging::ApplySharpen(copy, *sharpen);
      }
      const imaging::MaskSettings* mask = imaging::GetMaskSettings();
      // Without a mask settings record, the grey fallback is used as the background.
      const uint32_t background = mask != nullptr ? mask->background : kFallbackBackground;
      const int32_t* kind = imaging::GetStyleKind();
      // The masks style kind is rendered with RenderMask. Every other kind, and a missing kind
      // record, goes through RenderStyle, which is told whether the copy has transparent pixels.
      if (kind != nullptr && *kind == imaging::kStyleKindMasks) {
        imaging::RenderMask(copy, background);
      } else {
        imaging::RenderStyle(copy, background, imaging::HasTransparentPixels(copy));
      }
      if (copy != nullptr) {
        shown_ = framework::ToQImage(copy, true);
        raster->FreeImage32(copy);
      }
    }
  }
  update();
}

void StylePreviewPane::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  framework::PaintPaneBackground(painter, *this);
  if (!shown_.isNull()) {
    painter.drawImage(width() / 2 - shown_.width() / 2, height() / 2 - shown_.height() / 2, shown_);
  }
  framework::DrawSunkenFrame(painter, *this);
}

}  // namespace velmora::gui::previews
