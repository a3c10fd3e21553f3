// Writes the rounded ends of the text watermark's box, "a-left.png" and "a-right.png",
// into the folder given as the only argument.
//
// Each cap is half a disc, as high as the box and half as wide. Laid over white, a cap
// must stay white where the box is kept and turn black where it is cut away, because
// the box takes the red channel of that composite as its coverage. So a cap is black
// whose alpha is the share of each pixel lying outside the disc: fully transparent
// inside, opaque outside, anti-aliased along the arc by supersampling.

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/styles/png_encoder.h"

namespace {

constexpr int kHeight = 64;
constexpr int kWidth = kHeight / 2;
constexpr int kSamples = 16;  // per pixel side

// RGBA rows, top first. `centreX` is the disc's centre column: kWidth for the left end
// (the disc bulges left), 0 for the right end.
std::vector<unsigned char> MakeCap(double centreX) {
  const double radius = kHeight / 2.0, centreY = kHeight / 2.0;
  std::vector<unsigned char> rgba(static_cast<size_t>(kWidth) * kHeight * 4, 0);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      int inside = 0;
      for (int sy = 0; sy < kSamples; ++sy) {
        for (int sx = 0; sx < kSamples; ++sx) {
          const double px = x + (sx + 0.5) / kSamples - centreX;
          const double py = y + (sy + 0.5) / kSamples - centreY;
          if (px * px + py * py <= radius * radius) ++inside;
        }
      }
      const int outside = kSamples * kSamples - inside;
      const long alpha = std::lround(255.0 * outside / (kSamples * kSamples));
      rgba[(static_cast<size_t>(y) * kWidth + x) * 4 + 3] = static_cast<unsigned char>(alpha);
    }
  }
  return rgba;
}

bool WritePng(const std::string& path, const std::vector<unsigned char>& rgba) {
  std::vector<uint8_t> png;
  return velmora::tools::EncodePng(rgba, kWidth, kHeight, 4, png) &&
         velmora::tools::WriteFileBytes(path, png);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT-FOLDER\n", argv[0]);
    return 2;
  }
  const std::string folder = argv[1];
  if (!WritePng(folder + "/a-left.png", MakeCap(kWidth)) ||
      !WritePng(folder + "/a-right.png", MakeCap(0))) {
    std::fprintf(stderr, "%s: cannot write the caps into %s\n", argv[0], folder.c_str());
    return 1;
  }
  return 0;
}
