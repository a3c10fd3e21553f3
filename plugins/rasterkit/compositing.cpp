/*
 * Applies AlphaOver across a row or a whole picture, and flattens transparency onto a background.
 * BlendRow and BlendSameSize put each source pixel over the matching destination pixel.
 * FlattenOnColour puts each pixel over the given colour. FlattenOnBlack scales the three low bytes
 * by the top byte and makes the pixel opaque.
 */
#include "plugins/rasterkit/compositing.h"

#include "host/abi/alpha_over.h"
#include "plugins/rasterkit/image_blocks.h"

namespace velmora::rasterkit {

void BlendRow(uint32_t* destination, const uint32_t* source, int32_t count) {
  if (destination == nullptr || source == nullptr) return;
  for (int32_t i = 0; i < count; ++i) AlphaOver(destination[i], source[i]);
}

int32_t BlendSameSize(DibImage* image, const DibImage* source) {
  // Null pictures or different sizes give 0 and write nothing.
  if (!SameSize(image, source)) return 0;
  const int64_t count = PixelCount(image);
  uint32_t* to = Pixels(image);
  const uint32_t* from = Pixels(source);
  for (int64_t i = 0; i < count; ++i) AlphaOver(to[i], from[i]);
  return 1;
}

void FlattenOnColour(DibImage* image, uint32_t colour) {
  const int64_t count = PixelCount(image);
  if (count == 0) return;
  uint32_t* pixels = Pixels(image);
  for (int64_t i = 0; i < count; ++i) {
    // Reset for every pixel, because AlphaOver writes its result into this copy.
    uint32_t background = colour;
    AlphaOver(background, pixels[i]);
    pixels[i] = background;
  }
}

void FlattenOnBlack(DibImage* image) {
  const int64_t count = PixelCount(image);
  if (count == 0) return;
  uint32_t* pixels = Pixels(image);
  for (int64_t i = 0; i < count; ++i) {
    const uint32_t pixel = pixels[i];
    // Scaling 0–255 up to 0–256 lets full alpha keep a channel exactly after the shift right by 8.
    // For example, alpha 255 gives factor 256, and alpha 128 gives factor 128, which takes a
    // channel of 200 to 100.
    const uint32_t factor = (pixel >> 24) * 256 / 255;
    uint32_t result = 0xff000000u;
    for (int shift = 0; shift < 24; shift += 8) {
      result |= ((((pixel >> shift) & 0xff) * factor) >> 8) << shift;
    }
    pixels[i] = result;
  }
}

}  // namespace velmora::rasterkit
