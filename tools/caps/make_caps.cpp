// Writes the rounded ends of the text watermark's box, "a-left.png" and "a-right.png",
// into the folder given as the only argument.
//
// Each cap is half a disc, as high as the box and half as wide. Laid over white, a cap
// must stay white where the box is kept and turn black where it is cut away, because
// the box takes the red channel of that composite as its coverage. So a cap is black
// whose alpha is the share of each pixel lying outside the disc: fully transparent
// inside, opaque outside, anti-aliased along the arc by supersampling.
#include <png.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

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
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png == nullptr ? nullptr : png_create_info_struct(png);
  bool ok = false;
  if (info != nullptr && setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, file);
    png_set_IHDR(png, info, kWidth, kHeight, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < kHeight; ++y) {
      png_write_row(png, rgba.data() + static_cast<size_t>(y) * kWidth * 4);
    }
    png_write_end(png, nullptr);
    ok = true;
  }
  png_destroy_write_struct(&png, &info);
  return std::fclose(file) == 0 && ok;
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
