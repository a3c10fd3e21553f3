// PNG encoding for the data generators: 8-bit RGBA or RGB rows, top row first.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace velmora::tools {

// Encodes `rows` (width x height pixels of `channels` bytes, 3 or 4) into a PNG file
// image. Returns false when libpng fails.
bool EncodePng(const std::vector<uint8_t>& pixels, int width, int height, int channels,
               std::vector<uint8_t>& png);

// Writes bytes to a file (through a temporary name, so a failed run leaves no half
// file behind).
bool WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes);

}  // namespace velmora::tools
