// Embedded ICC profiles: the readers hand decoded pixels over in sRGB, so a picture
// that carries a profile is converted once, right after decoding (after any reduction
// the reader makes, where that is cheaper). Pictures without a profile are taken as sRGB.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "plugins/formats/common/oriented_raster.h"
#include "plugins/formats/common/pixel_layout.h"

namespace velmora::formats {

// Converts 8-bit BGRA rows in place from the colour space the ICC profile describes to sRGB.
// Returns false (and leaves the pixels as they are) when the profile can't be used.
//
// RGB profiles convert the three colour channels; alpha is never touched. Grey profiles
// apply their tone curve to every colour channel, which is right for grey pictures that
// were expanded to BGRA. CMYK, Lab and other colour spaces return false. A profile that
// describes sRGB itself returns true without touching the pixels. Transforms are kept per
// profile bytes, so the many pictures of a batch that share a profile build it once; any
// number of threads may call this at once.
bool ConvertBgraToSrgb(const uint8_t* icc, size_t iccSize, uint8_t* firstRow, int width, int height,
                       ptrdiff_t rowStride);

// The same for any of the readers' byte orders (3 or 4 bytes a pixel; the fourth is alpha).
bool ConvertToSrgb(const uint8_t* icc, size_t iccSize, uint8_t* firstRow, int width, int height,
                   ptrdiff_t rowStride, PixelLayout layout);

// Converts `count` CIE Lab colours (L 0 to 100, a and b as stored; D50 white, the TIFF
// convention) to sRGB pixels of `layout`, through the same colour engine and rendering as
// the embedded profiles. The fourth byte of 4-byte pixels is left alone. False when the
// engine gives no transform.
bool ConvertLabToSrgb(const float* lab, size_t count, uint8_t* pixels, PixelLayout layout);

// The colour space a profile's header names. A reader converts only when it matches the
// decoded data: an RGB profile on a grey picture (or the reverse) is a broken file.
enum class ProfileSpace { kRgb, kGrey, kOther };
ProfileSpace SpaceOfProfile(const std::vector<uint8_t>& icc);

// A whole decoded raster; nothing happens without a profile.
inline bool ConvertRasterToSrgb(const std::vector<uint8_t>& icc, const RasterView& raster,
                                PixelLayout layout) {
  if (icc.empty() || raster.pixelBytes != PixelBytes(layout)) return false;
  return ConvertToSrgb(icc.data(), icc.size(), raster.bits, raster.width, raster.height,
                       static_cast<ptrdiff_t>(raster.stride), layout);
}

}  // namespace velmora::formats
