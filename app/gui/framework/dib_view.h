// Showing DibImage pictures in Qt: upright QImage copies and the way back.
#pragma once

#include <QImage>
#include <cstdint>

#include "host/abi/dib_image.h"

namespace velmora::gui::framework {

// A deep, upright copy of the picture (rows are stored bottom-up in a DibImage). The
// B, G, R, A bytes are ARGB32 on little-endian; with `opaque` the alpha byte is ignored
// and the copy is RGB32. A null or malformed picture gives a null QImage.
QImage ToQImage(const DibImage* picture, bool opaque = false);

// A new DibImage made through the raster services (free it through them), or null when
// the image is null, too large or there are no raster services yet.
DibImage* FromQImage(const QImage& image);

// Built-in picture `number` as a QImage; null when there is no such picture or the
// raster services are not loaded.
QImage LoadBuiltInQImage(int32_t number, bool opaque = false);

// The picture laid over one opaque pixel value by the alpha-over rule, as an opaque
// QImage (how the controls show pictures whose edges are transparent).
QImage ComposedOver(const DibImage* picture, uint32_t backgroundPixel);

// A built-in picture composed over a colour value (red in the low byte); null when
// there is no such picture.
QImage LoadBuiltInComposedOver(int32_t number, uint32_t colourValue);

}  // namespace velmora::gui::framework
