// TGA writing: always 32-bit true colour with 8 alpha bits, bottom-left origin,
// run-length compressed (type 10) with packets that end at each row's end, and the
// version 2 footer.
#pragma once

#include <cstdint>
#include <vector>

#include "plugins/formats/picture_codec/picture.h"

namespace velmora::formats::tga {

// Empty for a picture wider or taller than the format's 65535.
std::vector<uint8_t> EncodeTga(const formats::picture_codec::Picture& picture);

}  // namespace velmora::formats::tga
