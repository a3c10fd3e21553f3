// Feeds arbitrary bytes to the PSD reader.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "plugins/formats/psd/psd_decoder.h"
#include "tests/formats-own/fuzz_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace velmora;
  formats::picture_codec::Picture picture;
  // A false result from DecodeChecked ends the run. A picture that decodes is not written again
  // and reread, so this target exercises the PSD reading path alone.
  if (!fuzzing::DecodeChecked(std::span<const uint8_t>(data, size), formats::psd::ProbePsd, formats::psd::DecodePsd,
                              picture)) {
    return 0;
  }
  return 0;
}
