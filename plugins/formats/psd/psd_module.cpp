/*
 * Connects the PSD decoder to the picture-module interface: Probe and Decode pass their bytes
 * straight to ProbePsd and DecodePsd.
 */
#include "plugins/formats/psd/psd_module.h"

#include "plugins/formats/psd/psd_decoder.h"

namespace velmora::formats::psd {

std::optional<formats::picture_codec::PictureFacts> PsdModule::Probe(std::span<const uint8_t> header) const {
  return ProbePsd(header);
}

bool PsdModule::Decode(std::span<const uint8_t> file, formats::picture_codec::Picture& picture) const {
  return DecodePsd(file, picture);
}

}  // namespace velmora::formats::psd
