// Feeds arbitrary bytes to the TGA reader; a picture that decodes is written again and must read
// back unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "plugins/formats/tga/tga_decoder.h"
#include "plugins/formats/tga/tga_encoder.h"
#include "tests/formats-own/fuzz_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace velmora;
  formats::picture_codec::Picture picture;
  if (!fuzzing::DecodeChecked(std::span<const uint8_t>(data, size), formats::tga::ProbeTga, formats::tga::DecodeTga,
                              picture)) {
    return 0;
  }
  formats::picture_codec::Picture again;
  if (!formats::tga::DecodeTga(formats::tga::EncodeTga(picture), again) || again.pixels != picture.pixels) {
    std::abort();
  }
  return 0;
}
