/*
 * Builds corner images from built-in pictures through the host raster services. It paints four of
 * them into the corners of a rectangle and rebuilds them when the painter's pixel ratio changes.
 */
#include "app/gui/framework/corner_piece.h"

#include "host/builtin_pictures.h"
#include "host/drawing_services.h"
#include "host/plugin_host.h"
#include "app/gui/framework/dib_view.h"

namespace velmora::gui::framework {

QImage RoundedCorner(int32_t pictureNumber, uint32_t insideColourValue,
                     uint32_t outsideColourValue, double ratio) {
  RasterServices* raster = host::Raster();
  if (raster == nullptr) return {};
  // The double-size picture is tried only above ratio 1. If it is missing, the normal picture is
  // used and the result keeps a ratio of 1.
  DibImage* piece = ratio > 1.0 ? host::LoadBuiltInPicture2x(pictureNumber) : nullptr;
  const bool twice = piece != nullptr;
  if (!twice) piece = host::LoadBuiltInPicture(pictureNumber);
  if (piece == nullptr) return {};
  QImage result;
  if (DibImage* corner = raster->CreateImage32(Width(piece), Height(piece), nullptr)) {
    raster->FillImage32(corner, host::ColourValueToPixel(insideColourValue));
    const int64_t count = int64_t{Width(piece)} * Height(piece);
    for (int64_t i = 0; i < count; ++i) {
      // Pixels are 0xAARRGGBB, so bits 16 to 23 hold red, and that byte becomes the corner's alpha
      // over the inside colour. For example, a piece pixel of 0x00800000 gives alpha 0x80 before
      // flattening onto the outside colour.
      const uint32_t red = (Pixels(piece)[i] >> 16) & 0xFF;
      Pixels(corner)[i] = (Pixels(corner)[i] & 0x00FFFFFF) | (red << 24);
    }
    raster->FlattenOnColour(corner, host::ColourValueToPixel(outsideColourValue));
    result = ToQImage(corner, true);
    if (twice) result.setDevicePixelRatio(2.0);
    raster->FreeImage32(corner);
  }
  // The piece is freed even when the corner could not be created, which leaves the result null.
  raster->FreeImage32(piece);
  return result;
}

RoundedCorners::RoundedCorners(const int32_t (&pictureNumbers)[4], uint32_t insideColourValue,
                               uint32_t outsideColourValue)
    : numbers_{pictureNumbers[0], pictureNumbers[1], pictureNumbers[2], pictureNumbers[3]},
      inside_(insideColourValue),
      outside_(outsideColourValue) {}

void RoundedCorners::Paint(QPainter& painter, const QRect& area) {
  const double ratio = painter.device() != nullptr ? painter.device()->devicePixelRatio() : 1.0;
  // ratio_ starts at 0, so the first Paint always builds the corners.
  if (ratio != ratio_) {
    for (int i = 0; i < 4; ++i) corners_[i] = RoundedCorner(numbers_[i], inside_, outside_, ratio);
    ratio_ = ratio;
  }
  const auto size = [](const QImage& image) { return image.deviceIndependentSize().toSize(); };
  painter.save();
  // Only a ratio that is not whole scales the pictures; then smoothly.
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(area.topLeft(), corners_[0]);
  // QRect::right() is left + width - 1, hence the +1: in an area spanning x 0 to 99, an 8-pixel
  // corner starts at x 92. The device-independent size makes a double-size picture count at half
  // its pixels.
  painter.drawImage(area.right() + 1 - size(corners_[1]).width(), area.top(), corners_[1]);
  painter.drawImage(area.left(), area.bottom() + 1 - size(corners_[2]).height(), corners_[2]);
  painter.drawImage(area.right() + 1 - size(corners_[3]).width(),
                    area.bottom() + 1 - size(corners_[3]).height(), corners_[3]);
  painter.restore();
}

}  // namespace velmora::gui::framework
