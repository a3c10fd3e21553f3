// Draws the sample picture used by the run script and the benchmarks: a landscape of
// sky, sun, layered hills and a lake, with fine deterministic grain so that resizing
// and sharpening have real detail to work on. The same size always gives the same
// bytes.
//
//   make_sample OUTPUT.png [WIDTH HEIGHT]
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tools/styles/png_encoder.h"

namespace {

struct Colour {
  double r, g, b;
};

Colour Mix(Colour a, Colour b, double t) {
  t = std::clamp(t, 0.0, 1.0);
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// A small integer hash: grain that does not depend on the C library's random numbers.
double Grain(uint32_t x, uint32_t y) {
  uint32_t h = x * 374761393u + y * 668265263u;
  h = (h ^ (h >> 13)) * 1274126177u;
  h ^= h >> 16;
  return (h & 0xFFFF) / 65535.0 - 0.5;
}

// The height of a hill line at x (0 ... 1), as a fraction of the picture height.
double Ridge(double x, double base, double scale, double phase) {
  return base + scale * (0.5 * std::sin(x * 6.1 + phase) + 0.3 * std::sin(x * 13.7 + 2 * phase) +
                         0.2 * std::sin(x * 31.3 + 3 * phase));
}

Colour Shade(double u, double v, double aspect, int x, int y) {
  const Colour skyTop{40, 90, 170}, skyLow{250, 200, 150};
  Colour c = Mix(skyTop, skyLow, v / 0.55);
  // The sun and its glow.
  const double dx = (u - 0.72) * aspect, dy = v - 0.28;
  const double distance = std::sqrt(dx * dx + dy * dy);
  if (distance < 0.06) c = Mix(c, {255, 245, 210}, 1.0 - std::max(0.0, distance - 0.05) * 100);
  c = Mix(c, {255, 230, 180}, 0.35 * std::exp(-distance * 8));
  // Three ranges of hills, farther ones paler.
  const struct {
    double base, scale, phase;
    Colour colour;
  } ranges[] = {{0.45, 0.05, 0.3, {110, 120, 150}},
                {0.55, 0.06, 1.7, {60, 100, 70}},
                {0.66, 0.04, 4.1, {35, 70, 40}}};
  for (const auto& range : ranges) {
    const double top = Ridge(u, range.base, range.scale, range.phase);
    if (v >= top) c = Mix(range.colour, {20, 35, 20}, (v - top) * 2);
  }
  // A lake with ripples mirroring the sky.
  if (v > 0.78) {
    const double ripple = 0.5 + 0.5 * std::sin(v * 900 + std::sin(u * 40) * 3);
    c = Mix(Mix(skyLow, skyTop, (v - 0.78) * 4), {30, 60, 110}, 0.4 + 0.2 * ripple);
  }
  const double grain = 18 * Grain(static_cast<uint32_t>(x), static_cast<uint32_t>(y));
  return {c.r + grain, c.g + grain, c.b + grain};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && argc != 4) {
    std::fprintf(stderr, "usage: make_sample OUTPUT.png [WIDTH HEIGHT]\n");
    return 2;
  }
  const int width = argc == 4 ? std::atoi(argv[2]) : 1600;
  const int height = argc == 4 ? std::atoi(argv[3]) : 1200;
  if (width < 1 || height < 1 || width > 16384 || height > 16384) {
    std::fprintf(stderr, "make_sample: sizes from 1 to 16384\n");
    return 2;
  }
  std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 3);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const Colour c = Shade((x + 0.5) / width, (y + 0.5) / height, double(width) / height, x, y);
      uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * 3];
      p[0] = static_cast<uint8_t>(std::clamp(c.r, 0.0, 255.0));
      p[1] = static_cast<uint8_t>(std::clamp(c.g, 0.0, 255.0));
      p[2] = static_cast<uint8_t>(std::clamp(c.b, 0.0, 255.0));
    }
  }
  std::vector<uint8_t> png;
  if (!velmora::tools::EncodePng(pixels, width, height, 3, png) ||
      !velmora::tools::WriteFileBytes(argv[1], png)) {
    std::fprintf(stderr, "make_sample: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
