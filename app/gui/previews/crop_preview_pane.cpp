/*
 * Renders a crop preview of a picture for the job's target size and paints it centred over the
 * pane background, under guide lines and a sunken frame. Render builds a CropPreviewRequest from
 * the target size and the preview box and hands it to imaging::RenderCropPreview. It keeps the
 * raster result, which Freer releases through the host raster services, and a QImage made from it.
 * paintEvent draws only that QImage. The guides are worked out again at each paint from the pane's
 * current size, so they follow a resize without a new render.
 */
#include "app/gui/previews/crop_preview_pane.h"

#include <QPainter>

#include "app/job_settings.h"
#include "host/plugin_host.h"
#include "imaging/crop_preview.h"
#include "app/gui/framework/dib_view.h"
#include "app/gui/framework/window_background.h"
#include "app/gui/previews/style_preview_pane.h"

namespace velmora::gui::previews {
namespace {

const QColor kGuideColour(200, 200, 200);

}  // namespace

// Does nothing when the host has no raster services at that moment.
void CropPreviewPane::Freer::operator()(DibImage* image) const {
  if (RasterServices* raster = host::Raster()) raster->FreeImage32(image);
}

CropPreviewPane::CropPreviewPane(QWidget* parent) : framework::OwnControl({}, parent) {
  setAttribute(Qt::WA_OpaquePaintEvent);
}

CropPreviewPane::~CropPreviewPane() = default;

void CropPreviewPane::Render(const DibImage* picture, int32_t cropSelector,
                             const imaging::CropRect& rect, bool highQuality) {
  // The old result is dropped before anything can fail, so a skipped or failed render leaves only
  // the background, not a stale picture.
  result_.reset();
  shown_ = QImage();
  RasterServices* raster = host::Raster();
  const app::TargetSize* target = app::GetTargetSize();
  const app::PreviewBox* box = app::GetPreviewBox();
  // If the picture, the raster services, the target size or the preview box is missing, rendering
  // is skipped, but update still runs so the pane repaints.
  if (picture != nullptr && raster != nullptr && target != nullptr && box != nullptr) {
    imaging::CropPreviewRequest request;
    request.targetWidth = target->width;
    request.targetHeight = target->height;
    request.previewMaxWidth = box->maxWidth;
    request.previewMaxHeight = box->maxHeight;
    request.cropSelector = cropSelector;
    request.highQuality = highQuality;
    result_.reset(imaging::RenderCropPreview(*raster, picture, rect, request));
    // shown_ stays null when the render returns nothing.
    if (result_) shown_ = framework::ToQImage(result_.get(), true);
  }
  update();
}

void CropPreviewPane::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  framework::PaintPaneBackground(painter, *this);
  if (!shown_.isNull()) {
    // Centred by halving each side with integer division: a 301-pixel-wide pane and a
    // 200-pixel-wide image place it at 150 - 100 = 50.
    painter.drawImage(width() / 2 - shown_.width() / 2, height() / 2 - shown_.height() / 2, shown_);
  }
  if (const app::TargetSize* target = app::GetTargetSize()) {
    // The guide positions come from the pane's size and the target size only, so they are drawn
    // even when there is no picture.
    const imaging::CropPreviewGuides guides =
        imaging::GuidesFor(width(), height(), target->width, target->height);
    // Filled: exactly one pixel's device pixels at any pixel ratio.
    painter.fillRect(guides.left, 0, 1, height(), kGuideColour);
    painter.fillRect(guides.right, 0, 1, height(), kGuideColour);
    painter.fillRect(0, guides.top, width(), 1, kGuideColour);
    painter.fillRect(0, guides.bottom, width(), 1, kGuideColour);
  }
  // The frame is painted last so that it lies over both the picture and the guides.
  framework::DrawSunkenFrame(painter, *this);
}

}  // namespace velmora::gui::previews
