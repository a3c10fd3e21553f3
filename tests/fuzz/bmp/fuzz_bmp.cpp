// Feeds arbitrary bytes to the BMP reader; a picture that decodes is written again at 32 bits and
// must read back unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "plugins/formats/bmp/bmp_decoder.h"
#include "plugins/formats/bmp/bmp_encoder.h"
#include "tests/formats-own/fuzz_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace velmora;
  formats::picture_codec::Picture picture;
  if (!fuzzing::DecodeChecked(std::span<const uint8_t>(data, size), formats::bmp::ProbeBmp, formats::bmp::DecodeBmp,
                              picture)) {
    return 0;
  }
  formats::picture_codec::Picture again;
  if (!formats::bmp::DecodeBmp(formats::bmp::EncodeBmp32(picture), again) || again.pixels != picture.pixels) {
    std::abort();
  }
  return 0;
}
