// Reduces a 32-bit picture to at most 256 colours for the palette writers (PNG 8-bit,
// BMP 8-bit), with a perceptual quantiser and error-diffusion dithering.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace velmora::formats {

// Whether the picture's alpha takes part. Formats whose palettes cannot carry alpha
// (or pictures whose alpha is not meaningful) quantise as if every pixel were opaque.
enum class PaletteAlpha { kIgnore, kKeep };

struct QuantiserOptions {
  int maxColours = 256;    // clamped to 2..256
  float dithering = 1.0f;  // 0 (none) to 1 (full)
  PaletteAlpha alpha = PaletteAlpha::kIgnore;
};

struct PalettedPicture {
  // Colours as pixel values (bits 0-7 blue, 8-15 green, 16-23 red, 24-31 alpha); at
  // most maxColours entries. With PaletteAlpha::kIgnore every alpha is 255.
  std::vector<uint32_t> palette;
  // One palette index per pixel, width x height, rows in the same order as the input.
  std::vector<uint8_t> indices;
};

// `pixels` are width x height pixel values laid out as in a DibImage (rows one after
// another, no padding). Empty when the size is not allowed or the quantiser fails.
std::optional<PalettedPicture> QuantisePicture(const uint32_t* pixels, int32_t width,
                                               int32_t height,
                                               const QuantiserOptions& options = {});

}  // namespace velmora::formats
