#include "app/gui/framework/corner_piece.h"

#include "host/builtin_pictures.h"
#include "host/drawing_services.h"
#include "host/plugin_host.h"
#include "app/gui/framework/dib_view.h"

namespace velmora::gui::framework {

QImage RoundedCorner(int32_t pictureNumber, uint32_t insideColourValue,
                     uint32_t outsideColourValue) {
  RasterServices* raster = host::Raster();
  DibImage* piece = host::LoadBuiltInPicture(pictureNumber);
  if (raster == nullptr || piece == nullptr) return {};
  QImage result;
  if (DibImage* corner = raster->CreateImage32(Width(piece), Height(piece), nullptr)) {
    raster->FillImage32(corner, host::ColourValueToPixel(insideColourValue));
    const int64_t count = int64_t{Width(piece)} * Height(piece);
    for (int64_t i = 0; i < count; ++i) {
      const uint32_t red = (Pixels(piece)[i] >> 16) & 0xFF;
      Pixels(corner)[i] = (Pixels(corner)[i] & 0x00FFFFFF) | (red << 24);
    }
    raster->FlattenOnColour(corner, host::ColourValueToPixel(outsideColourValue));
    result = ToQImage(corner, true);
    raster->FreeImage32(corner);
  }
  raster->FreeImage32(piece);
  return result;
}

}  // namespace velmora::gui::framework
