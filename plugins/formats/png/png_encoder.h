// Writes a 32-bit picture as a PNG file, all or nothing: the bytes go to a temporary
// file that replaces the destination only once complete.
#pragma once

#include "host/abi/dib_image.h"
#include "plugins/formats/png/png_settings.h"

namespace velmora::formats::png {

bool WritePngFile(const char* path, const DibImage& image, const PngWriteSettings& settings);

}  // namespace velmora::formats::png
