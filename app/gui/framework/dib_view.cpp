/*
 * Converts between the host's bottom-up 32-bit DibImage pictures and upright Qt images by copying
 * row by row. It also loads built-in pictures into QImages and composes pictures over a background
 * pixel. Built-in pictures are freed through the raster services once copied.
 */
#include "app/gui/framework/dib_view.h"

#include <cstring>
#include <memory>

#include "host/builtin_pictures.h"
#include "host/drawing_services.h"
#include "host/plugin_host.h"

namespace velmora::gui::framework {
namespace {

// Only 32-bit pictures with positive sides that IsAllowedImageSize accepts are converted; anything
// else gives a null QImage.
bool IsShowable(const DibImage* picture) {
  return picture != nullptr && picture->header.bitCount == 32 && Width(picture) > 0 &&
         Height(picture) > 0 && IsAllowedImageSize(Width(picture), Height(picture));
}

// Lets a unique_ptr free a picture through the raster services, and does nothing when those are
// absent.
struct RasterFreer {
  void operator()(DibImage* picture) const {
    if (picture != nullptr && host::Raster() != nullptr) host::Raster()->FreeImage32(picture);
  }
};
using OwnedDib = std::unique_ptr<DibImage, RasterFreer>;

}  // namespace

QImage ToQImage(const DibImage* picture, bool opaque) {
  if (!IsShowable(picture)) return {};
  const int width = Width(picture), height = Height(picture);
  QImage image(width, height, opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32);
  if (image.isNull()) return {};
  const uint32_t* pixels = Pixels(picture);
  for (int y = 0; y < height; ++y) {
    // Row y of the image comes from stored row height-1-y; with 4 rows, image row 0 reads stored
    // row 3. The offset is computed in 64 bits, so height times width is not multiplied in int.
    const uint32_t* source = pixels + int64_t{height - 1 - y} * width;
    auto* row = reinterpret_cast<uint32_t*>(image.scanLine(y));
    if (opaque) {
      // RGB32 wants 0xff in the unused byte; other values upset some painting paths.
      for (int x = 0; x < width; ++x) row[x] = source[x] | 0xFF000000u;
    } else {
      std::memcpy(row, source, size_t(width) * 4);
    }
  }
  return image;
}

DibImage* FromQImage(const QImage& image) {
  RasterServices* raster = host::Raster();
  if (raster == nullptr || image.isNull()) return nullptr;
  if (!IsAllowedImageSize(image.width(), image.height())) return nullptr;
  // Any source format is first converted to ARGB32, so each row is width*4 bytes in the layout the
  // DibImage uses.
  const QImage source = image.convertToFormat(QImage::Format_ARGB32);
  DibImage* picture = raster->CreateImage32(source.width(), source.height(), nullptr);
  if (picture == nullptr) return nullptr;
  const int width = source.width(), height = source.height();
  for (int y = 0; y < height; ++y) {
    std::memcpy(Pixels(picture) + int64_t{height - 1 - y} * width, source.constScanLine(y),
                size_t(width) * 4);
  }
  return picture;
}

QImage LoadBuiltInQImage(int32_t number, bool opaque) {
  if (host::Raster() == nullptr) return {};
  OwnedDib picture(host::LoadBuiltInPicture(number));
  // ToQImage copies the pixels, so the picture can be freed when OwnedDib goes out of scope.
  return ToQImage(picture.get(), opaque);
}

QImage ComposedOver(const DibImage* picture, uint32_t backgroundPixel) {
  // The opaque copy serves as the validity check and as a buffer of the right size; every pixel is
  // then overwritten with the blended result.
  QImage image = ToQImage(picture, true);
  if (image.isNull()) return {};
  const int width = image.width(), height = image.height();
  for (int y = 0; y < height; ++y) {
    const uint32_t* source = Pixels(picture) + int64_t{height - 1 - y} * width;
    auto* row = reinterpret_cast<uint32_t*>(image.scanLine(y));
    for (int x = 0; x < width; ++x) {
      uint32_t pixel = backgroundPixel;
      host::BlendPixel(&pixel, source[x]);
      row[x] = pixel | 0xFF000000u;
    }
  }
  return image;
}

QImage LoadBuiltInComposedOver(int32_t number, uint32_t colourValue) {
  if (host::Raster() == nullptr) return {};
  OwnedDib picture(host::LoadBuiltInPicture(number));
  return ComposedOver(picture.get(), host::ColourValueToPixel(colourValue));
}

}  // namespace velmora::gui::framework
