#include "app/gui/previews/file_preview.h"

#include <QPainter>

#include "host/drawing_services.h"
#include "host/image_file_services.h"
#include "host/plugin_host.h"
#include "app/gui/framework/dialog_units.h"
#include "app/gui/framework/dib_view.h"

namespace velmora::gui::previews {
namespace {

constexpr int32_t kFitInsideNeverEnlarge = 3;
constexpr int kMargin = 4;

}  // namespace

FilePreview::FilePreview(QWidget* parent) : framework::OwnControl({}, parent) {
  setObjectName("1043");
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void FilePreview::Clear() {
  thumbnail_ = QImage();
  info_ = ImageInfo{};
  update();
}

void FilePreview::Show(const std::string& path) {
  if (width() <= 0 || height() <= 0) return;
  thumbnail_ = QImage();
  info_ = ImageInfo{};
  RasterServices* raster = host::Raster();
  if (!path.empty() && raster != nullptr) {
    int32_t err = 0;
    DibImage* picture = host::ReadAtSize(path, &info_, width() - kMargin, height() - kMargin,
                                         kFitInsideNeverEnlarge, &err);
    if (picture != nullptr) {
      // Transparent parts show over the checkerboard.
      if (info_.bitsPerPixel == 32) host::LayOverCheckerboard(picture);
      thumbnail_ = framework::ToQImage(picture, true);
      raster->FreeImage32(picture);
    } else {
      info_ = ImageInfo{};
    }
  }
  update();
}

void FilePreview::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().color(QPalette::Button));
  if (!thumbnail_.isNull()) {
    painter.drawImage(width() / 2 - thumbnail_.width() / 2, height() / 2 - thumbnail_.height() / 2,
                      thumbnail_);
    return;
  }
  painter.setFont(framework::LabelFont(false));
  painter.setPen(palette().color(QPalette::ButtonText));
  painter.drawText(rect(), Qt::AlignCenter, "None");
}

}  // namespace velmora::gui::previews
