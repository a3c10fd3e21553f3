/*
 * Connects the TGA reader and writer to the picture-module interface: Probe, Decode and Encode
 * pass straight to ProbeTga, DecodeTga and EncodeTga, so every format rule lives in those
 * functions.
 */
#include "plugins/formats/tga/tga_module.h"

#include "plugins/formats/tga/tga_decoder.h"
#include "plugins/formats/tga/tga_encoder.h"

namespace velmora::formats::tga {

std::optional<formats::picture_codec::PictureFacts> TgaModule::Probe(std::span<const uint8_t> header) const {
  return ProbeTga(header);
}

bool TgaModule::Decode(std::span<const uint8_t> file, formats::picture_codec::Picture& picture) const {
  return DecodeTga(file, picture);
}

std::vector<uint8_t> TgaModule::Encode(const formats::picture_codec::Picture& picture) const {
  return EncodeTga(picture);
}

}  // namespace velmora::formats::tga
