// Pictures reduced for a screen whose device pixels are smaller than the window's
// pixels (a device pixel ratio above 1): the reduction is made for the device pixels,
// so what is shown reduced stays sharp. A picture shown at its own size is shown pixel
// for pixel, magnified by the screen like any other window content.
#pragma once

#include <QImage>
#include <QPainter>
#include <QSize>
#include <cstdint>

#include "host/abi/dib_image.h"
#include "host/abi/raster_services.h"

namespace velmora::gui::previews {

struct ScreenPicture {
  QImage image;  // its own pixels: device pixels where it was reduced for the screen
  QSize size;    // the size it is shown at, in window pixels

  bool isNull() const { return image.isNull(); }
};

// The picture fitted into boxWidth x boxHeight window pixels, at the size the fit
// arithmetic gives there, for a screen of `ratio` device pixels per window pixel: its
// pixels are that size times the ratio, or the picture's own where it has fewer. At a
// ratio of 1 the pixels are the fitting resample's. Null when the fit fails.
ScreenPicture FitForScreen(RasterServices& raster, const DibImage* picture, int32_t boxWidth,
                           int32_t boxHeight, bool allowInterpolation, double ratio);

// The same as a new picture (free it through the raster services), its shown size in
// `shown`; null when the fit fails.
DibImage* FitPixelsForScreen(RasterServices& raster, const DibImage* picture, int32_t boxWidth,
                             int32_t boxHeight, bool allowInterpolation, double ratio,
                             QSize* shown);

// A picture shown at its own size.
ScreenPicture AtOwnSize(const DibImage* picture);

// A picture of FitPixelsForScreen, or one shown at its own size where `shown` is its size.
ScreenPicture ToScreenPicture(const DibImage* picture, QSize shown);

// Paints the picture with its top left corner at `at` (window pixels).
void DrawScreenPicture(QPainter& painter, QPoint at, const ScreenPicture& picture);

}  // namespace velmora::gui::previews
