// PCX reading: 1-bit monochrome, 2 to 16 colours (1-bit planes or packed 2 and
// 4-bit pixels) from the header palette, 256 colours from the palette at the end of
// the file, and 24-bit (three 8-bit planes) or 32-bit (four) colour.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "plugins/formats/picture_codec/picture.h"
#include "plugins/formats/picture_codec/picture_module.h"

namespace velmora::formats::pcx {

std::optional<formats::picture_codec::PictureFacts> ProbePcx(std::span<const uint8_t> header);

// An 8-bit file without the palette at its end is read as greyscale.
bool DecodePcx(std::span<const uint8_t> file, formats::picture_codec::Picture& picture);

}  // namespace velmora::formats::pcx
