// Writes a 32-bit picture as a WebP file, all or nothing: the bytes go to a temporary
// file that replaces the destination only once complete.
#pragma once

#include <cstdint>
#include <vector>

#include "host/abi/dib_image.h"
#include "plugins/formats/webp/webp_settings.h"

namespace velmora::formats::webp {

// The encoded file in memory (empty on failure). Transparency is kept; a picture that
// is opaque everywhere is written without alpha. Lossless files keep the colour under
// fully transparent pixels too, so they give back exactly the picture written.
std::vector<uint8_t> EncodeWebp(const DibImage& image, const WebpWriteSettings& settings);

bool WriteWebpFile(const char* path, const DibImage& image, const WebpWriteSettings& settings);

}  // namespace velmora::formats::webp
