// Test pictures for the resampler and attention-crop figures, written as binary PPM:
//   resample_chart chart OUT.ppm [WIDTH HEIGHT]   zone plate and line gratings (6000 x 4000)
//   resample_chart photo N OUT.ppm                 off-centre subject N (0-3), 3000 x 2000
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

namespace {

struct Canvas {
  int width, height;
  std::vector<uint8_t> rgb;
  Canvas(int w, int h) : width(w), height(h), rgb(static_cast<size_t>(w) * h * 3, 0) {}
  void Set(int x, int y, double r, double g, double b) {
    uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
    p[0] = static_cast<uint8_t>(std::lround(std::clamp(r, 0.0, 255.0)));
    p[1] = static_cast<uint8_t>(std::lround(std::clamp(g, 0.0, 255.0)));
    p[2] = static_cast<uint8_t>(std::lround(std::clamp(b, 0.0, 255.0)));
  }
  bool Write(const char* path) const {
    FILE* file = std::fopen(path, "wb");
    if (file == nullptr) return false;
    std::fprintf(file, "P6\n%d %d\n255\n", width, height);
    const bool ok = std::fwrite(rgb.data(), 1, rgb.size(), file) == rgb.size();
    return std::fclose(file) == 0 && ok;
  }
};

// Left: a zone plate whose local frequency reaches half a cycle per pixel at its edge.
// Right: bands of square-wave gratings, vertical lines then horizontal lines, with
// periods from 2 to 34 pixels.
Canvas Chart(int width, int height) {
  Canvas canvas(width, height);
  const int plate = std::min(width * 2 / 3, height);
  const double radius = plate / 2.0;
  const int periods[] = {2, 3, 4, 5, 8, 13, 21, 34};
  const int bands = 8;
  const int gratingLeft = plate, gratingWidth = width - plate;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      double v;
      if (x < plate) {
        const double dx = x + 0.5 - radius, dy = y + 0.5 - height / 2.0;
        v = 127.5 + 127.5 * std::cos(std::numbers::pi / 2 * (dx * dx + dy * dy) / radius);
      } else {
        const int band = std::min(bands - 1, y * bands / height);
        const int period = periods[band];
        const bool vertical = x - gratingLeft < gratingWidth / 2;
        const int along = vertical ? x - gratingLeft : y;
        v = (along % period) * 2 < period ? 255.0 : 0.0;
      }
      canvas.Set(x, y, v, v, v);
    }
  }
  return canvas;
}

double Noise(int x, int y) {
  uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return ((h ^ (h >> 16)) & 0xFF) / 255.0 - 0.5;
}

// Smooth backgrounds (sky, lawn, wall) with a little sensor noise, and one subject off
// the centre: 0 a face at the left, 1 a red flower at the right, 2 a striped kite
// at the top of a portrait picture, 3 a yellow boat at the bottom of a portrait picture.
Canvas Photo(int subject) {
  const bool portrait = subject >= 2;
  const int width = portrait ? 2000 : 3000, height = portrait ? 3000 : 2000;
  Canvas canvas(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const double t = static_cast<double>(y) / height;
      const double n = 6 * Noise(x, y);
      double r = 120 + 60 * t + n, g = 150 + 40 * t + n, b = 200 - 60 * t + n;
      const auto inEllipse = [&](double cx, double cy, double rx, double ry) {
        const double dx = (x - cx) / rx, dy = (y - cy) / ry;
        return dx * dx + dy * dy <= 1.0;
      };
      if (subject == 0 && inEllipse(450, 1000, 260, 340)) {  // a face with eyes and a mouth
        r = 224 + n, g = 172 + n, b = 140 + n;
        if (inEllipse(360, 900, 45, 25) || inEllipse(540, 900, 45, 25)) r = g = b = 40;
        if (inEllipse(450, 1180, 110, 30)) r = 170, g = 60, b = 60;
        if (inEllipse(450, 700, 270, 90)) r = 70, g = 45, b = 30;
      }
      if (subject == 1) {  // petals around a dark centre
        const double dx = x - 2500, dy = y - 900, angle = std::atan2(dy, dx);
        const double reach = 260 + 90 * std::cos(6 * angle);
        if (std::hypot(dx, dy) < reach) r = 220 + n, g = 30 + n, b = 50 + n;
        if (std::hypot(dx, dy) < 80) r = 60, g = 40, b = 10;
      }
      if (subject == 2 && std::abs(x - 1000) + std::abs(y - 420) < 300) {  // a kite
        const bool stripe = ((x + y) / 40) % 2 == 0;
        r = stripe ? 240 : 30, g = stripe ? 200 : 80, b = stripe ? 20 : 200;
      }
      if (subject == 3 && y > 2450 && y < 2750 && x > 600 && x < 1500 - (y - 2450)) {  // a boat
        r = 250 + n, g = 210 + n, b = 20;
        if (y < 2480) r = g = b = 30;
      }
      canvas.Set(x, y, r, g, b);
    }
  }
  return canvas;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 3 && std::strcmp(argv[1], "chart") == 0) {
    const int width = argc >= 5 ? std::atoi(argv[3]) : 6000;
    const int height = argc >= 5 ? std::atoi(argv[4]) : 4000;
    if (width < 16 || height < 16 || width > 20000 || height > 20000) return 2;
    return Chart(width, height).Write(argv[2]) ? 0 : 1;
  }
  if (argc == 4 && std::strcmp(argv[1], "photo") == 0) {
    const int subject = std::atoi(argv[2]);
    if (subject < 0 || subject > 3) return 2;
    return Photo(subject).Write(argv[3]) ? 0 : 1;
  }
  std::fprintf(stderr, "usage: resample_chart chart OUT.ppm [W H] | photo 0-3 OUT.ppm\n");
  return 2;
}
