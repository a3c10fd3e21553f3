// Feeds arbitrary bytes to the PCX reader.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "plugins/formats/pcx/pcx_decoder.h"
#include "tests/formats-own/fuzz_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace velmora;
  formats::picture_codec::Picture picture;
  // A false result from DecodeChecked ends the run. Unlike the BMP and TGA targets, a picture that
  // decodes is not written again, so only the reading path is exercised.
  if (!fuzzing::DecodeChecked(std::span<const uint8_t>(data, size), formats::pcx::ProbePcx, formats::pcx::DecodePcx,
                              picture)) {
    return 0;
  }
  return 0;
}
