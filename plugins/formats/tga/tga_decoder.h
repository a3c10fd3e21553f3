// TGA reading: colour-mapped (types 1 and 9), true-colour (2 and 10) and greyscale
// (3 and 11) pictures of 8 to 32 bits, with 15-, 16-, 24- and 32-bit colour maps,
// any of the four origins, and run-length packets that run on across rows.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "plugins/formats/picture_codec/picture.h"
#include "plugins/formats/picture_codec/picture_module.h"

namespace velmora::formats::tga {

std::optional<formats::picture_codec::PictureFacts> ProbeTga(std::span<const uint8_t> header);

// Alpha is taken only when the header's descriptor announces alpha bits. Colour-map
// indexes outside the map are black.
bool DecodeTga(std::span<const uint8_t> file, formats::picture_codec::Picture& picture);

}  // namespace velmora::formats::tga
