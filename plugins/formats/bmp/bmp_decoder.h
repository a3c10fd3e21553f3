// BMP reading: core (12-byte), OS/2 2.x, info (40-byte), V2 to V5 headers; 1, 4, 8,
// 16, 24 and 32 bits; RLE8 and RLE4 with their escapes; bit-field masks of any
// position and width; bottom-up and top-down rows.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "plugins/formats/picture_codec/picture.h"
#include "plugins/formats/picture_codec/picture_module.h"

namespace velmora::formats::bmp {

// Size and depth from the headers alone.
std::optional<formats::picture_codec::PictureFacts> ProbeBmp(std::span<const uint8_t> header);

// Decodes a whole file. Pixels skipped by RLE deltas take colour-table entry 0. A colour
// table cut short by the pixel data is used as far as it goes (picture.note says so);
// indexes past every stored entry, or no entry at all, refuse the file with the reason
// in picture.note.
bool DecodeBmp(std::span<const uint8_t> file, formats::picture_codec::Picture& picture);

}  // namespace velmora::formats::bmp
