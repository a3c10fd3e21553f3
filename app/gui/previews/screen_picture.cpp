#include "app/gui/previews/screen_picture.h"

#include <cmath>
#include <cstdlib>

#include "imaging/fit.h"
#include "app/gui/framework/dib_view.h"

namespace velmora::gui::previews {

DibImage* FitPixelsForScreen(RasterServices& raster, const DibImage* picture, int32_t boxWidth,
                             int32_t boxHeight, bool allowInterpolation, double ratio,
                             QSize* shown) {
  imaging::FittedSize size;
  if (picture == nullptr ||
      !imaging::FitSize(Width(picture), Height(picture), boxWidth, boxHeight, &size)) {
    return nullptr;
  }
  *shown = QSize(size.width, size.height);
  if (ratio < 1.0) ratio = 1.0;
  const int32_t denseWidth = static_cast<int32_t>(std::lround(size.width * ratio));
  const int32_t denseHeight = static_cast<int32_t>(std::lround(size.height * ratio));
  if (ratio > 1.0 && (denseWidth >= Width(picture) || denseHeight >= Height(picture))) {
    // Fewer pixels than the screen has room for: all of them, scaled when painted.
    return raster.CopyImage32(picture, nullptr);
  }
  if (!allowInterpolation) return raster.ResizedCopy32(picture, denseWidth, denseHeight, nullptr);
  DibImage* fitted = raster.CreateImage32(denseWidth, denseHeight, nullptr);
  if (fitted != nullptr) raster.ScaleInto(picture, fitted);
  return fitted;
}

ScreenPicture ToScreenPicture(const DibImage* picture, QSize shown) {
  ScreenPicture result;
  result.image = framework::ToQImage(picture, true);
  if (result.image.isNull()) return {};
  result.size = shown;
  // Exactly a whole number of device pixels per window pixel: marked as such.
  if (shown.width() > 0 && result.image.width() % shown.width() == 0 &&
      result.image.width() > shown.width() &&
      result.image.width() / shown.width() * shown.height() == result.image.height()) {
    result.image.setDevicePixelRatio(static_cast<double>(result.image.width()) / shown.width());
  }
  return result;
}

ScreenPicture FitForScreen(RasterServices& raster, const DibImage* picture, int32_t boxWidth,
                           int32_t boxHeight, bool allowInterpolation, double ratio) {
  QSize shown;
  DibImage* fitted =
      FitPixelsForScreen(raster, picture, boxWidth, boxHeight, allowInterpolation, ratio, &shown);
  if (fitted == nullptr) return {};
  ScreenPicture result = ToScreenPicture(fitted, shown);
  raster.FreeImage32(fitted);
  return result;
}

ScreenPicture AtOwnSize(const DibImage* picture) {
  ScreenPicture result;
  result.image = framework::ToQImage(picture, true);
  result.size = result.image.size();
  return result;
}

void DrawScreenPicture(QPainter& painter, QPoint at, const ScreenPicture& picture) {
  if (picture.isNull()) return;
  if (picture.image.size() == picture.size) {
    painter.drawImage(at, picture.image);
    return;
  }
  // Reduced for the screen: its pixels are the device's, give or take the rounding of a
  // fit (then a row or column shows twice rather than everything blurring), unless the
  // picture had fewer.
  const double ratio = painter.device() != nullptr ? painter.device()->devicePixelRatio() : 1.0;
  const QSize device = (QSizeF(picture.size) * ratio).toSize();
  const bool nearly = std::abs(picture.image.width() - device.width()) <= 2 &&
                      std::abs(picture.image.height() - device.height()) <= 2;
  painter.save();
  if (!nearly) painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(QRect(at, picture.size), picture.image);
  painter.restore();
}

}  // namespace velmora::gui::previews
