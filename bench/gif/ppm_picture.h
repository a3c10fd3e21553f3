// Pictures for the GIF benchmarks: a binary PPM file read into a 32-bit picture block,
// or, without a file, a generated stand-in with photograph-like colour statistics.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "host/abi/dib_image.h"

namespace velmora::formats::gif::bench {

// The block's bytes: header, then bottom-up rows of blue, green, red, alpha.
class PictureBuffer {
 public:
  PictureBuffer(int32_t width, int32_t height)
      : bytes_(sizeof(BitmapInfoHeader) +
               size_t{4} * static_cast<size_t>(width) * static_cast<size_t>(height)) {
    image()->header = BitmapInfoHeader{40, width, height, 1, 32, 0, 0, 0, 0, 0, 0};
  }
  DibImage* image() { return reinterpret_cast<DibImage*>(bytes_.data()); }

 private:
  std::vector<uint8_t> bytes_;
};

// Reads a P6 file with a maximum value of 255; false for anything else.
inline bool ReadPpm(const std::string& path, std::vector<PictureBuffer>* out) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  int width = 0, height = 0, maxValue = 0;
  const bool header = std::fscanf(file, "P6 %d %d %d", &width, &height, &maxValue) == 3 &&
                      maxValue == 255 && std::fgetc(file) != EOF && width > 0 && height > 0 &&
                      IsAllowedImageSize(width, height);
  if (!header) {
    std::fclose(file);
    return false;
  }
  std::vector<uint8_t> rgb(size_t{3} * width * height);
  const bool complete = std::fread(rgb.data(), 1, rgb.size(), file) == rgb.size();
  std::fclose(file);
  if (!complete) return false;
  out->emplace_back(width, height);
  uint32_t* pixels = Pixels(out->back().image());
  for (int32_t y = 0; y < height; ++y) {
    const uint8_t* in = &rgb[size_t{3} * y * width];
    uint32_t* row = pixels + static_cast<size_t>(height - 1 - y) * width;
    for (int32_t x = 0; x < width; ++x, in += 3) row[x] = MakePixel(in[0], in[1], in[2]);
  }
  return true;
}

// Smooth colour fields with fine grain on top: hundreds of thousands of distinct
// colours, as a photograph has.
inline PictureBuffer GeneratedPhotograph(int32_t width, int32_t height) {
  PictureBuffer picture(width, height);
  uint32_t* pixels = Pixels(picture.image());
  uint32_t seed = 12345;
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      seed = seed * 1664525u + 1013904223u;
      const int grain = static_cast<int>((seed >> 24) % 9) - 4;
      const double u = x / 173.0, v = y / 131.0;
      const auto channel = [&](double value) {
        const int c = static_cast<int>(127.5 + 120.0 * value) + grain;
        return static_cast<uint32_t>(c < 0 ? 0 : c > 255 ? 255 : c);
      };
      pixels[static_cast<size_t>(y) * width + x] =
          MakePixel(channel(std::sin(u) * std::cos(v * 0.7)), channel(std::sin(u * 0.6 + v)),
                    channel(std::cos(u * 1.3 - v * 0.4)));
    }
  }
  return picture;
}

}  // namespace velmora::formats::gif::bench
