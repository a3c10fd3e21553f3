// Alpha-over: the one compositing rule for the pictures that cross the interface, for a
// single pixel. Every blend of the raster services and of the host's drawing goes
// through it, so they agree to the byte.
#pragma once

#include <cstdint>

namespace velmora {

// Lays `source` over `destination` (both B, G, R, A; colours not premultiplied).
inline void AlphaOver(uint32_t& destination, uint32_t source) {
  const uint32_t a = source >> 24;
  if (a == 0) return;
  const uint32_t b = destination >> 24;
  if (a == 255 || b == 0) {
    destination = source;
    return;
  }
  const uint32_t d = destination;
  if (b == 255) {
    const uint32_t keep = 255 - a;
    uint32_t result = 0xff000000u;
    for (int shift = 0; shift < 24; shift += 8) {
      const uint32_t dc = (d >> shift) & 0xff;
      const uint32_t sc = (source >> shift) & 0xff;
      result |= ((dc * keep + sc * a) / 255) << shift;
    }
    destination = result;
    return;
  }
  // Both partly transparent: the destination's share of the colour, in 1/256.
  const uint32_t w = (255 - a) * b;
  const uint32_t e = w * 256 / (w + 255 * a);
  uint32_t result = (255 - ((255 - a) * (255 - b)) / 255) << 24;
  for (int shift = 0; shift < 24; shift += 8) {
    const uint32_t dc = (d >> shift) & 0xff;
    const uint32_t sc = (source >> shift) & 0xff;
    result |= ((dc * e + sc * (256 - e)) >> 8) << shift;
  }
  destination = result;
}

}  // namespace velmora
