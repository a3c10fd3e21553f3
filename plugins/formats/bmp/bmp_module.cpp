/*
 * Joins the BMP reader and writer to the module interface. The output depth comes from the host's
 * settings record, whose first int32_t chooses 8, 24 or 32 bits. It is held atomically, and Encode
 * reads it once at each call.
 */
#include "plugins/formats/bmp/bmp_module.h"

#include "plugins/formats/bmp/bmp_decoder.h"
#include "plugins/formats/bmp/bmp_encoder.h"
#include "plugins/formats/common/palette_quantiser.h"

namespace velmora::formats::bmp {

int32_t BmpModule::SetWriteSettings(const void* record) {
  if (record == nullptr) return 0;
  // Any other value is ignored, so the previously chosen depth stays in force.
  const int32_t bits = *static_cast<const int32_t*>(record);
  if (bits == 8 || bits == 24 || bits == 32) bits_.store(bits);
  return 0;
}

std::optional<formats::picture_codec::PictureFacts> BmpModule::Probe(std::span<const uint8_t> header) const {
  return ProbeBmp(header);
}

bool BmpModule::Decode(std::span<const uint8_t> file, formats::picture_codec::Picture& picture) const {
  return DecodeBmp(file, picture);
}

std::vector<uint8_t> BmpModule::Encode(const formats::picture_codec::Picture& picture) const {
  switch (bits_.load()) {
    case 8: {
      // An 8-bit file has no alpha: the palette is made from the colours alone.
      const auto paletted =
          formats::QuantisePicture(picture.pixels.data(), picture.width, picture.height);
      // A failed quantisation gives an empty buffer, the same result the encoders use for failure.
      if (!paletted) return {};
      return EncodeBmp8(picture.width, picture.height, paletted->palette, paletted->indices);
    }
    case 32:
      return EncodeBmp32(picture);
    // Any other stored depth falls back to 24 bits.
    default:
      return EncodeBmp24(picture);
  }
}

}  // namespace velmora::formats::bmp
