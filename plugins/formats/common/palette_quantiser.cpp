/*
 * Reduces a BGRA picture to a limited palette with libimagequant and returns one index byte per
 * pixel plus the palette as pixels. The pixels are reordered to RGBA, quantised, and remapped with
 * the chosen dithering, and only then is the palette read back. Any failing step gives nullopt,
 * and the deleters free whatever libimagequant objects were made.
 */
#include "plugins/formats/common/palette_quantiser.h"

#include <libimagequant.h>

#include <algorithm>
#include <memory>

#include "host/abi/dib_image.h"

namespace velmora::formats {
namespace {

struct AttrDeleter {
  void operator()(liq_attr* attr) const { liq_attr_destroy(attr); }
};
struct ImageDeleter {
  void operator()(liq_image* image) const { liq_image_destroy(image); }
};
struct ResultDeleter {
  void operator()(liq_result* result) const { liq_result_destroy(result); }
};

}  // namespace

std::optional<PalettedPicture> QuantisePicture(const uint32_t* pixels, int32_t width,
                                               int32_t height, const QuantiserOptions& options) {
  if (pixels == nullptr || width <= 0 || height <= 0 || !IsAllowedImageSize(width, height)) {
    return std::nullopt;
  }
  const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);

  // The quantiser wants R, G, B, A bytes; our pixels are B, G, R, A.
  std::vector<liq_color> rgba(count);
  // Without kKeep every pixel and palette entry gets alpha 255, so transparency plays no part in
  // choosing the colours.
  const bool keepAlpha = options.alpha == PaletteAlpha::kKeep;
  for (size_t i = 0; i < count; ++i) {
    const uint32_t p = pixels[i];
    rgba[i] = liq_color{
        static_cast<unsigned char>(p >> 16), static_cast<unsigned char>(p >> 8),
        static_cast<unsigned char>(p),
        keepAlpha ? static_cast<unsigned char>(p >> 24) : static_cast<unsigned char>(255)};
  }

  std::unique_ptr<liq_attr, AttrDeleter> attr(liq_attr_create());
  if (!attr) return std::nullopt;
  // Requests outside 2 to 256 are clamped, so indices always fit a byte; for example, maxColours
  // 1000 asks for 256.
  if (liq_set_max_colors(attr.get(), std::clamp(options.maxColours, 2, 256)) != LIQ_OK) {
    return std::nullopt;
  }
  std::unique_ptr<liq_image, ImageDeleter> image(
      liq_image_create_rgba(attr.get(), rgba.data(), width, height, 0.0));
  if (!image) return std::nullopt;
  liq_result* raw = nullptr;
  if (liq_image_quantize(image.get(), attr.get(), &raw) != LIQ_OK || raw == nullptr) {
    return std::nullopt;
  }
  std::unique_ptr<liq_result, ResultDeleter> result(raw);
  // Dithering is set on the result before remapping, where it takes effect; values are clamped
  // from 0 (none) to 1.
  liq_set_dithering_level(result.get(), std::clamp(options.dithering, 0.0f, 1.0f));

  PalettedPicture out;
  out.indices.resize(count);
  if (liq_write_remapped_image(result.get(), image.get(), out.indices.data(), count) != LIQ_OK) {
    return std::nullopt;
  }
  // The palette is final only after remapping.
  const liq_palette* palette = liq_get_palette(result.get());
  // An empty or oversized palette would leave indices without colours, so it counts as a failure.
  if (palette == nullptr || palette->count == 0 || palette->count > 256) return std::nullopt;
  out.palette.reserve(palette->count);
  for (unsigned i = 0; i < palette->count; ++i) {
    const liq_color& c = palette->entries[i];
    out.palette.push_back(MakePixel(c.r, c.g, c.b, keepAlpha ? c.a : 255));
  }
  return out;
}

}  // namespace velmora::formats
