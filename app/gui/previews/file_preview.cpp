/*
 * Reads the chosen file reduced to fit the pane and paints it centred, or paints the word "None"
 * when there is nothing to show. Show first clears the thumbnail and the facts. It then asks the
 * host to read the file at the pane's box scaled by the device pixel ratio. When the read comes
 * out larger than the box, it fits the logical size back into the box. It lays 32-bit pictures
 * over the checkerboard and turns the pixels into a ScreenPicture before freeing the raster copy.
 * info_ is filled only by a successful read, so Info reports facts only for a shown picture.
 */
#include "app/gui/previews/file_preview.h"

#include <QPainter>
#include <algorithm>

#include "host/drawing_services.h"
#include "host/image_file_services.h"
#include "host/plugin_host.h"
#include "app/gui/framework/dialog_units.h"
#include "imaging/fit.h"
#include "app/gui/framework/dib_view.h"

namespace velmora::gui::previews {
namespace {

// Fit mode handed to host::ReadAtSize.
constexpr int32_t kFitInsideNeverEnlarge = 3;
// Taken off both the width and the height of the pane, leaving 2 pixels on each side.
constexpr int kMargin = 4;

}  // namespace

FilePreview::FilePreview(QWidget* parent) : framework::OwnControl({}, parent) {
  setObjectName("1043");
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void FilePreview::Clear() {
  thumbnail_ = {};
  info_ = ImageInfo{};
  update();
}

void FilePreview::Show(const std::string& path) {
  // A pane that is not laid out yet has no box to fit into. It returns before clearing, so
  // whatever was shown stays.
  if (width() <= 0 || height() <= 0) return;
  thumbnail_ = {};
  info_ = ImageInfo{};
  RasterServices* raster = host::Raster();
  if (!path.empty() && raster != nullptr) {
    // Read with room for the screen's device pixels; a picture that fits the pane is
    // shown at its own size.
    const int32_t boxWidth = width() - kMargin, boxHeight = height() - kMargin;
    // The ratio is clamped to at least 1 so the read is never smaller than the box: a 204 x 154
    // pane gives a 200 x 150 box, read at 400 x 300 at ratio 2.
    const double ratio = std::max(1.0, devicePixelRatioF());
    int32_t err = 0;
    DibImage* picture = host::ReadAtSize(path, &info_, static_cast<int32_t>(boxWidth * ratio),
                                         static_cast<int32_t>(boxHeight * ratio),
                                         kFitInsideNeverEnlarge, &err);
    if (picture != nullptr) {
      imaging::FittedSize shown{Width(picture), Height(picture)};
      // Only at a ratio above 1 can the read exceed the box, for example 400 x 300 against 200 x
      // 150. FitSize then brings the size on the pane back inside the box while the pixels stay
      // dense.
      if (ratio > 1.0 && (shown.width > boxWidth || shown.height > boxHeight)) {
        imaging::FitSize(Width(picture), Height(picture), boxWidth, boxHeight, &shown);
      }
      // Transparent parts show over the checkerboard, at its size on the screen.
      if (info_.bitsPerPixel == 32) {
        // The flag is true when the pixels are at least twice as wide as the shown size, as after
        // a read at ratio 2.
        host::LayOverCheckerboard(picture, Width(picture) >= 2 * shown.width);
      }
      thumbnail_ = ToScreenPicture(picture, QSize(shown.width, shown.height));
      // The ScreenPicture is made before the raster picture is freed; the pane keeps only the
      // former.
      raster->FreeImage32(picture);
    } else {
      // A failed read clears the facts again, so Info never reports a file that is not shown.
      info_ = ImageInfo{};
    }
  }
  update();
}

void FilePreview::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // The pane is filled with the palette's button colour whether or not there is a picture.
  painter.fillRect(rect(), palette().color(QPalette::Button));
  if (!thumbnail_.isNull()) {
    const QSize size = thumbnail_.size;
    DrawScreenPicture(painter, QPoint(width() / 2 - size.width() / 2, height() / 2 - size.height() / 2),
                      thumbnail_);
    return;
  }
  painter.setFont(framework::LabelFont(false));
  painter.setPen(palette().color(QPalette::ButtonText));
  // Reached only without a thumbnail.
  painter.drawText(rect(), Qt::AlignCenter, "None");
}

}  // namespace velmora::gui::previews
