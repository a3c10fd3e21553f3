/*
 * Paints coverage masks onto 32-bit pictures and rewrites masks in place. WalkMask clips the mask
 * to the picture and hands each covered pixel, with its non-zero mask byte, to a painter. The two
 * draw functions differ only in how that byte becomes a colour for AlphaOver. ExpandMaskLevels
 * flips the rows with FlipMaskRows before remapping the bytes.
 */
#include "plugins/rasterkit/masks.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "host/abi/alpha_over.h"
#include "plugins/rasterkit/canvas.h"
#include "plugins/rasterkit/image_blocks.h"

namespace velmora::rasterkit {

namespace {

// Calls paint(picture pixel, mask byte) for every non-zero mask byte on the picture.
template <typename Paint>
void WalkMask(DibImage* image, int32_t x, int32_t y, const MaskImage* mask, Paint paint) {
  if (PixelCount(image) == 0 || PixelBytes(mask) == 0) return;
  const int64_t width = Width(image);
  // Ranges are in mask coordinates: mask byte (u, v) lands on picture pixel (x + u, y + v).
  const Overlap o = FindOverlap(width, Height(image), x, y, mask->width, mask->height);
  if (o.Empty()) return;
  const int64_t stride = MaskRowBytes(mask->width);
  for (int64_t v = o.firstV; v < o.endV; ++v) {
    const uint8_t* coverage = Bytes(mask) + v * stride;
    uint32_t* row = Pixels(image) + (y + v) * width + x;
    for (int64_t u = o.firstU; u < o.endU; ++u) {
      if (coverage[u] != 0) paint(row[u], coverage[u]);
    }
  }
}

}  // namespace

void DrawMaskInColour(DibImage* image, int32_t x, int32_t y, const MaskImage* mask,
                      uint32_t colour) {
  // The colour's own top byte is dropped; coverage becomes its alpha.
  const uint32_t rgb = colour & 0x00ffffffu;
  WalkMask(image, x, y, mask, [rgb](uint32_t& pixel, uint8_t coverage) {
    AlphaOver(pixel, rgb | (uint32_t{coverage} << 24));
  });
}

void DrawIndexedMask(DibImage* image, int32_t x, int32_t y, const MaskImage* mask,
                     const uint32_t* colours) {
  if (colours == nullptr) return;
  // Each non-zero byte indexes colours, so the table needs an entry for every value the mask
  // holds, up to 255; index zero is never read.
  WalkMask(image, x, y, mask,
           [colours](uint32_t& pixel, uint8_t index) { AlphaOver(pixel, colours[index]); });
}

int32_t FlipMaskRows(MaskImage* mask) {
  if (PixelBytes(mask) == 0) return 0;
  const size_t stride = static_cast<size_t>(MaskRowBytes(mask->width));
  std::vector<uint8_t> spare(stride);
  // An odd height leaves the middle row in place; whole strides, padding included, are swapped.
  for (int64_t top = 0, bottom = mask->height - 1; top < bottom; ++top, --bottom) {
    uint8_t* a = Bytes(mask) + top * stride;
    uint8_t* b = Bytes(mask) + bottom * stride;
    std::memcpy(spare.data(), a, stride);
    std::memcpy(a, b, stride);
    std::memcpy(b, spare.data(), stride);
  }
  return mask->height;
}

int32_t ExpandMaskLevels(MaskImage* mask, int32_t step) {
  if (PixelBytes(mask) == 0) return 0;
  // Coverage above the top level is out of range for the glyph format; it saturates
  // rather than wrapping around to a faint value.
  uint8_t levels[256];
  levels[0] = 0;
  // With step 16, level 1 becomes 15 and 16 becomes 255, while 17 would give 271 and saturates to
  // 255.
  for (int c = 1; c < 256; ++c) levels[c] = static_cast<uint8_t>(std::min(c * step - 1, 255));
  FlipMaskRows(mask);
  const int64_t stride = MaskRowBytes(mask->width);
  for (int64_t y = 0; y < mask->height; ++y) {
    uint8_t* row = Bytes(mask) + y * stride;
    for (int32_t x = 0; x < mask->width; ++x) row[x] = levels[row[x]];
  }
  return mask->height;
}

}  // namespace velmora::rasterkit
