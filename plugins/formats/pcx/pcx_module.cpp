/*
 * Connects the PCX module to the shared picture codec by passing probing and decoding straight to
 * ProbePcx and DecodePcx.
 */
#include "plugins/formats/pcx/pcx_module.h"

#include "plugins/formats/pcx/pcx_decoder.h"

namespace velmora::formats::pcx {

std::optional<formats::picture_codec::PictureFacts> PcxModule::Probe(std::span<const uint8_t> header) const {
  return ProbePcx(header);
}

bool PcxModule::Decode(std::span<const uint8_t> file, formats::picture_codec::Picture& picture) const {
  return DecodePcx(file, picture);
}

}  // namespace velmora::formats::pcx
