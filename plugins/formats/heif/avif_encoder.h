// Writes a 32-bit picture as an AVIF file through libheif's AV1 encoder, all or
// nothing: the bytes go to a temporary file that replaces the destination only once
// complete.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/abi/dib_image.h"
#include "plugins/formats/heif/avif_settings.h"

namespace velmora::formats::heif {

// The encoded file in memory; empty with `reason` on failure. Transparency is kept as
// the file's alpha picture; a picture that is opaque everywhere is written without it.
std::vector<uint8_t> EncodeAvif(const DibImage& image, const AvifWriteSettings& settings,
                                std::string& reason);

bool WriteAvifFile(const char* path, const DibImage& image, const AvifWriteSettings& settings,
                   std::string& reason);

}  // namespace velmora::formats::heif
