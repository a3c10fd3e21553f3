// PSD reading: the merged picture that follows the layers, in RGB, greyscale or
// indexed colour, 8 or 16 bits a channel, raw or PackBits; the first channel past
// the colour channels is alpha. Large-document files (version 2) are read the same way.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "plugins/formats/picture_codec/picture.h"
#include "plugins/formats/picture_codec/picture_module.h"

namespace velmora::formats::psd {

std::optional<formats::picture_codec::PictureFacts> ProbePsd(std::span<const uint8_t> header);

bool DecodePsd(std::span<const uint8_t> file, formats::picture_codec::Picture& picture);

}  // namespace velmora::formats::psd
