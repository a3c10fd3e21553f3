// BMP writing. 24-bit files use the 40-byte info header; 32-bit files a V4 header
// with bit fields that name the alpha channel, so readers keep transparency; 8-bit
// files an info header and a colour table.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "plugins/formats/picture_codec/picture.h"

namespace velmora::formats::bmp {

std::vector<uint8_t> EncodeBmp24(const formats::picture_codec::Picture& picture);
std::vector<uint8_t> EncodeBmp32(const formats::picture_codec::Picture& picture);

// An 8-bit file from a colour table (at most 256 colours, B, G, R pixel values) and
// one index a pixel, rows bottom-up like a Picture. Empty when the sizes disagree.
std::vector<uint8_t> EncodeBmp8(int32_t width, int32_t height, std::span<const uint32_t> palette,
                                std::span<const uint8_t> indexes);

}  // namespace velmora::formats::bmp
