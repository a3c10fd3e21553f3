/*
 * Renders the mask editor's preview and shows it in a widget. RenderMaskPreview fits the sample
 * into a box, reads and prepares the mask file through PreparedMask, and brings the mask to the
 * resampled picture's size. It then optionally sharpens the picture and cuts it with
 * ApplyResampledMask over a colour. MaskPreview::Update stores the chosen path, options and
 * colour, renders at device-pixel size on a dense screen, and keeps the result as a ScreenPicture
 * that paintEvent centres; resizeEvent repeats Update once an Update has succeeded. Images made by
 * the raster services are held in Picture, which frees them through the same services.
 */
#include "app/gui/previews/mask_preview.h"

#include <sys/stat.h>

#include <QPainter>

#include "app/job_settings.h"
#include "host/image_file_services.h"
#include "host/plugin_host.h"
#include "imaging/fit.h"
#include "imaging/sharpen.h"
#include "imaging/styles/mask_render.h"
#include "imaging/styles/piece_drawing.h"
#include "app/gui/framework/dib_view.h"
#include "app/gui/framework/window_background.h"

namespace velmora::gui::previews {
namespace {

// Deleter for Picture: it hands the image back to the raster services when they are available.
struct Freer {
  void operator()(DibImage* image) const {
    if (RasterServices* raster = host::Raster()) raster->FreeImage32(image);
  }
};
using Picture = std::unique_ptr<DibImage, Freer>;

// The mask as the renderer prepares it: inverted, turned, then flipped.
Picture PreparedMask(RasterServices& raster, const std::string& path,
                     const imaging::MaskSettings& options) {
  int32_t err = 0;
  Picture mask(host::ReadImage(path, nullptr, &err));
  if (!mask) return nullptr;
  if (options.invert) {
    // The pixel words follow the DibImage record directly, one 32-bit word per pixel, width times
    // height of them.
    uint32_t* pixels = reinterpret_cast<uint32_t*>(mask.get() + 1);
    const int64_t count = int64_t{mask->header.width} * mask->header.height;
    // XOR flips the low 24 bits of every pixel and leaves the top byte as it was.
    for (int64_t i = 0; i < count; ++i) pixels[i] ^= 0x00FFFFFF;
  }
  // The turn comes before any flip; values other than 1 to 3 leave the mask unturned.
  switch (options.turn) {
    case 1:
      raster.RotateClockwise(mask.get());
      break;
    case 2:
      raster.ReversePixels(mask.get());
      break;
    case 3:
      raster.RotateCounterClockwise(mask.get());
      break;
    default:
      break;
  }
  // Flipping both ways equals a half turn, so both switches together make a single Rotate180 call.
  if (options.flipHorizontal && options.flipVertical) {
    raster.Rotate180(mask.get());
  } else if (options.flipHorizontal) {
    raster.MirrorHorizontal(mask.get());
  } else if (options.flipVertical) {
    raster.FlipVertical(mask.get());
  }
  return mask;
}

}  // namespace

DibImage* RenderMaskPreview(const DibImage* sample, const std::string& maskPath,
                            const imaging::MaskSettings& options, uint32_t colour, int32_t boxWidth,
                            int32_t boxHeight, bool sharpen) {
  RasterServices* raster = host::Raster();
  if (!sample || !raster) return nullptr;
  imaging::FittedSize size;
  if (!imaging::FitSize(sample->header.width, sample->header.height, boxWidth, boxHeight, &size) ||
      size.width <= 0 || size.height <= 0) {
    return nullptr;
  }
  // The picture first: fitting it again may come out a pixel short, and the mask must
  // match the picture it cuts, as in the renderer.
  Picture picture(imaging::FitAndResample(*raster, sample, size.width, size.height, false));
  if (!picture) return nullptr;
  // The mask is brought to the size the resample actually produced, not to size, so the two always
  // match.
  const int32_t w = picture->header.width, h = picture->header.height;
  Picture mask = PreparedMask(*raster, maskPath, options);
  if (!mask) return nullptr;
  // Resampled as the renderer does, so the preview shows what saving writes.
  const bool stretch = options.fill != 0;
  Picture resampled;
  if (stretch) {
    resampled.reset(raster->CreateImage32(w, h, nullptr));
    if (resampled) raster->ScaleInto(mask.get(), resampled.get());
  } else {
    imaging::FittedSize box;
    if (imaging::FitSize(w, h, w, h, &box)) {
      resampled.reset(imaging::FitAndResample(*raster, mask.get(), box.width, box.height, true));
    }
  }
  if (!resampled) return nullptr;
  // Sharpening happens after the picture is resampled and before the mask cuts it.
  if (sharpen) {
    if (const imaging::SharpenSettings* settings = app::GetSharpenSettings()) {
      imaging::ApplySharpen(picture.get(), *settings);
    }
  }
  imaging::ApplyResampledMask(*raster, picture.get(), resampled.get(), stretch, colour);
  // Ownership passes to the caller, who frees it with FreeImage32, as Update does.
  return picture.release();
}

MaskPreview::MaskPreview(const DibImage* sample, QWidget* parent)
    : QWidget(parent), sample_(sample) {
  setAttribute(Qt::WA_OpaquePaintEvent);
}

// Leaves a margin of 20 on each axis and caps a side at 500 only when the other side allows it. A
// 600 x 700 client gives 500 x 500, a 400 x 700 client gives 380 x 680, and a 700 x 300 client
// gives 680 x 280.
QSize MaskPreview::PreviewBox(QSize client) {
  int w = client.width() - 20, h = client.height() - 20;
  if (h >= 500) w = std::min(w, 500);
  if (client.width() - 20 >= 500 && h >= 500) h = 500;
  return QSize(w, h);
}

void MaskPreview::Update(const std::string& maskPath, const imaging::MaskSettings& options,
                         uint32_t colour) {
  struct stat info {};
  // An empty path or a file that stat cannot find returns before any member changes, so the last
  // picture stays.
  if (maskPath.empty() || stat(maskPath.c_str(), &info) != 0) return;
  maskPath_ = maskPath;
  options_ = options;
  colour_ = colour;
  // From here on, resizeEvent re-renders with these stored choices.
  configured_ = true;
  const QSize box = PreviewBox(size());
  // On a dense screen rendered for the device pixels, so that the mask's edge is sharp.
  imaging::FittedSize shown{box.width(), box.height()};
  QSize render = box;
  const double ratio = devicePixelRatioF();
  // The size the preview has at a ratio of 1: fitted twice, as RenderMaskPreview fits.
  const auto fit = [this](int32_t width, int32_t height, imaging::FittedSize* size) {
    return imaging::FitSize(sample_->header.width, sample_->header.height, width, height, size);
  };
  // Example: the box fits to 400 x 300 at ratio 2, so render becomes 800 x 600 while shown stays
  // 400 x 300. If either fit fails, render stays equal to box.
  if (ratio > 1.0 && sample_ != nullptr && fit(box.width(), box.height(), &shown) &&
      fit(shown.width, shown.height, &shown)) {
    render = (QSizeF(shown.width, shown.height) * ratio).toSize();
  }
  DibImage* picture = RenderMaskPreview(sample_, maskPath_, options_, colour_, render.width(),
                                        render.height(), true);
  // Cleared first, so a failed render leaves an empty picture, which DrawScreenPicture skips.
  shown_ = {};
  if (picture != nullptr) {
    // At box size the pixels are shown one for one; otherwise ToScreenPicture keeps the device
    // pixels and shows them at the fitted window size.
    shown_ = render == box ? AtOwnSize(picture)
                           : ToScreenPicture(picture, QSize(shown.width, shown.height));
    host::Raster()->FreeImage32(picture);
  }
  update();
}

void MaskPreview::resizeEvent(QResizeEvent*) {
  if (configured_) Update(maskPath_, options_, colour_);
}

void MaskPreview::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), QColor(215, 215, 221));
  framework::TileWindowBackground(painter, *this);
  const QSize shown = shown_.size;
  // Integer halves centre the picture; a picture larger than the widget gets a negative corner and
  // is clipped.
  DrawScreenPicture(painter, QPoint((width() - shown.width()) / 2, (height() - shown.height()) / 2),
                    shown_);
  framework::DrawSunkenFrame(painter, *this);
}

}  // namespace velmora::gui::previews
