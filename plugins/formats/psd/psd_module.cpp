#include "plugins/formats/psd/psd_module.h"

#include "plugins/formats/psd/psd_decoder.h"

namespace velmora::psd {

std::optional<codec::PictureFacts> PsdModule::Probe(std::span<const uint8_t> header) const {
  return ProbePsd(header);
}

bool PsdModule::Decode(std::span<const uint8_t> file, codec::Picture& picture) const {
  return DecodePsd(file, picture);
}

}  // namespace velmora::psd
