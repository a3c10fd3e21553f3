// Pictures of what a style and effect make of a sample, for the styles editor's rows.
#pragma once

#include <QImage>
#include <cstdint>

#include "host/abi/dib_image.h"

namespace velmora::gui::editors {

// The sample fitted into box x box (interpolating); null when it does not fit.
DibImage* FittedSample(const DibImage* sample, int32_t box);

// A copy of `picture` framed with style `styleIndex` and `effectFlags` over the colour
// value `background`, exactly as the renderer frames a saved thumbnail. Opaque; null
// for a null picture.
QImage StyleThumbnail(const DibImage* picture, int32_t styleIndex, int32_t effectFlags,
                      uint32_t background);

}  // namespace velmora::gui::editors
